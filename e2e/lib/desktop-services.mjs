// The stand-in desktop services of desktop-services.py on the launched program's session bus;
// `calls` fills with what they were asked.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { programProcess } from './program-process.mjs';

const here = dirname(fileURLToPath(import.meta.url));

export async function startDesktopServices(program) {
  const bus = programProcess(program).env.DBUS_SESSION_BUS_ADDRESS;
  if (!bus) throw new Error('the program runs on no session bus');
  const child = spawn('/usr/bin/python3', [join(here, 'desktop-services.py'), bus], { stdio: ['ignore', 'pipe', 'inherit'] });
  const calls = [];
  const lines = createInterface({ input: child.stdout });
  await new Promise((done, failed) => {
    lines.on('line', (line) => (line === 'ready' ? done() : calls.push(JSON.parse(line))));
    child.once('exit', () => failed(new Error('the desktop services did not start')));
  });
  return { calls, stop: () => child.kill() };
}
