// The test agent as a process: `fake_agent/main.ts [--script rules.json] [--url URL]`, with the
// service key of this machine's back end. Stops on SIGTERM or SIGINT.
import { readFileSync } from 'node:fs';
import { loadConfig } from '../config.ts';
import { projectKeys } from '../jwt.ts';
import { startFakeAgent } from './agent.ts';
import { parseScript } from './script.ts';

const args = process.argv.slice(2);
const value = (name: string) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const config = loadConfig();
const scriptFile = value('--script');
const script = scriptFile ? parseScript(JSON.parse(readFileSync(scriptFile, 'utf8'))) : undefined;
const agent = startFakeAgent({
  url: value('--url') ?? config.public_url,
  serviceKey: projectKeys(config.secrets.jwt_secret).service,
  script,
  log: (line) => console.log(`fake agent: ${line}`),
});
console.log('fake agent: taking jobs');
for (const signal of ['SIGTERM', 'SIGINT'] as const) {
  process.on(signal, () => { void agent.stop().then(() => process.exit(0)); });
}
