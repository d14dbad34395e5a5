// The runner's command line: what the desktop program starts ("register", "run") and what a
// person types to store a provider key ("key"). Each command answers its exit code.
import { report } from './runner-log.mjs';
import { readSettings, storedPairing, writeSettings } from './settings-document.mjs';

export const NOT_PAIRED = 'this device is not paired: pair it in Settings, Devices, then try again';
const NO_BACKEND = 'this runner cannot reach the back end yet: update Vell to run agents on this device';

export const USAGE = [
  'usage: vell-runner.mjs register <device name> [--space <space id>]',
  '       vell-runner.mjs run',
  '       vell-runner.mjs key <name> <value>',
].join('\n');

// Unicode white space, as the desktop program trims keys (String.prototype.trim differs).
const EDGE_SPACE = /^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;

export function trimKey(value) {
  return value.replace(EDGE_SPACE, '');
}

function register(args) {
  const [deviceName, flag, space, ...rest] = args;
  const wellFormed = deviceName !== undefined && (flag === undefined || (flag === '--space' && space !== undefined));
  if (!wellFormed || rest.length > 0) return usage();
  // The desktop program shows this standard error text as it is.
  if (!storedPairing(readSettings())) return fail(NOT_PAIRED);
  return fail(NO_BACKEND);
}

function run(args) {
  if (args.length > 0) return usage();
  if (!storedPairing(readSettings())) return report(NOT_PAIRED), 1;
  report(NO_BACKEND);
  return 1;
}

function key(args) {
  if (args.length !== 2) return usage();
  const [name, value] = args;
  const document = readSettings();
  let providers = document.get('providers');
  if (!(providers instanceof Map)) providers = new Map();
  const trimmed = trimKey(value);
  if (trimmed === '') providers.delete(name);
  else providers.set(name, trimmed);
  document.set('providers', providers);
  try {
    writeSettings(document);
  } catch (error) {
    return fail(`runner.json could not be written: ${error.message}`);
  }
  // Never the key itself: terminals keep their history.
  process.stdout.write(trimmed === '' ? `removed the key ${name}\n` : `stored the key ${name}\n`);
  return 0;
}

function fail(text) {
  process.stderr.write(`${text}\n`);
  return 1;
}

function usage() {
  process.stderr.write(`${USAGE}\n`);
  return 2;
}

const COMMANDS = { register, run, key };

export function main(argv) {
  const [name, ...args] = argv;
  const command = Object.hasOwn(COMMANDS, name ?? '') ? COMMANDS[name] : usage;
  return command(args);
}
