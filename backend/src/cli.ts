// Commands for the scripts: `migrate [--seed] [--fresh] [--database NAME] [--without 600,610]`,
// `keys` (prints the public and service keys), `superuser-password`.
import { loadConfig } from './config.ts';
import { projectKeys } from './jwt.ts';
import { migrate } from './migrate.ts';

const [command, ...args] = process.argv.slice(2);
const config = loadConfig();
const flag = (name: string) => args.includes(name);
const value = (name: string) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};

switch (command) {
  case 'migrate': {
    const applied = await migrate(config, {
      database: value('--database'),
      without: value('--without')?.split(',').filter(Boolean),
      seed: flag('--seed'),
      fresh: flag('--fresh'),
    });
    if (applied.length) console.log(`applied: ${applied.join(', ')}`);
    break;
  }
  case 'keys': {
    const keys = projectKeys(config.secrets.jwt_secret);
    console.log(JSON.stringify(keys));
    break;
  }
  case 'superuser-password':
    process.stdout.write(config.secrets.db_superuser_password);
    break;
  default:
    console.error('usage: cli.ts migrate|keys|superuser-password');
    process.exit(2);
}
