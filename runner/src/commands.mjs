// The runner's command line: what the desktop program starts ("register", "run") and what a
// person types to store a provider key ("key"). Each command answers its exit code; the
// desktop program shows the standard error of a failed "register" as it is.
import { BackendError, BackendSession } from './backend-session.mjs';
import { claudeCodeVersion } from './claude-code.mjs';
import { report } from './runner-log.mjs';
import { startRunnerWork } from './runner-work.mjs';
import { readSettings, storedPairing, trimKey } from './settings-document.mjs';
import { updateSettings } from './settings-lock.mjs';

export const NOT_PAIRED = 'this device is not paired: pair it in Settings, Devices, then try again';
export const NOT_REGISTERED = 'this runner is not registered yet: start it from the Devices settings of a space';

// Exit codes: 0 done, 1 not paired or not registered, 2 usage, 3 the back end cannot be
// reached, 4 the back end refused the session (pair again), 5 it refused the registration.
const EXIT = { unreachable: 3, refused: 4, error: 5 };

export const USAGE = [
  'usage: vell-runner.mjs register <device name> [--space <space id>]',
  '       vell-runner.mjs run',
  '       vell-runner.mjs key <name> <value>',
].join('\n');

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function storedRunnerId(document) {
  const id = document.get('runner_id');
  return typeof id === 'string' && UUID.test(id) ? id : null;
}

async function register(args) {
  const [deviceName, flag, space, ...rest] = args;
  const wellFormed = deviceName !== undefined && (flag === undefined || (flag === '--space' && space !== undefined));
  if (!wellFormed || rest.length > 0) return usage();
  const pairing = storedPairing(readSettings());
  if (!pairing) return fail(NOT_PAIRED);
  if (space !== undefined && !UUID.test(space)) return fail(`not a space id: "${space}"`, EXIT.error);
  // Within the program's 30 s for a registration: two requests, the tool's version, the lock.
  const session = new BackendSession(pairing, { requestMs: 8000 });
  try {
    await session.refresh();
    const claude = claudeCodeVersion();
    const id = await session.rpc('register_runner', {
      p_name: deviceName,
      p_family_id: space ?? null,
      p_runner_id: storedRunnerId(readSettings()),
      p_capabilities: claude ? { claude } : {},
    });
    if (typeof id !== 'string' || !UUID.test(id)) throw new BackendError('error', 'the back end answered no runner id');
    await updateSettings((document) => {
      document.set('runner_id', id);
      return true;
    });
    process.stdout.write(`registered ${deviceName} as runner ${id}\n`);
    return 0;
  } catch (error) {
    if (!(error instanceof BackendError)) return fail(`the runner could not register: ${error.message}`, EXIT.error);
    const text = error.kind === 'error' && !error.message.startsWith('the back end')
      ? `the back end refused the registration: ${error.message}` : error.message;
    return fail(text, EXIT[error.kind]);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Up until stopped: a back end that cannot be reached at start is waited for.
async function run(args) {
  if (args.length > 0) return usage();
  const pairing = storedPairing(readSettings());
  if (!pairing) return report(NOT_PAIRED), 1;
  const runnerId = storedRunnerId(readSettings());
  if (!runnerId) return report(NOT_REGISTERED), 1;
  // A fault of this script's own is logged, never the end of the runner.
  for (const event of ['uncaughtException', 'unhandledRejection']) {
    process.on(event, (error) => report(`unexpected: ${error?.message ?? error}`));
  }
  const session = new BackendSession(pairing);
  let stopping = false;
  const stopped = new Promise((resolve) => {
    for (const signal of ['SIGTERM', 'SIGINT']) {
      process.once(signal, () => {
        stopping = true;
        resolve();
      });
    }
  });
  for (let failures = 0; !stopping; failures++) {
    try {
      await session.refresh();
      break;
    } catch (error) {
      if (failures === 0) report(`${error.message}; trying again`);
      await Promise.race([sleep(Math.min(30_000, 1000 * 2 ** failures)), stopped]);
    }
  }
  if (stopping) return 0;
  report(`running as runner ${runnerId} for ${session.url}`);
  const work = startRunnerWork({ session, runnerId, log: report });
  await stopped;
  await work.stop();
  report('stopped');
  return 0;
}

async function key(args) {
  if (args.length !== 2) return usage();
  const [name, value] = args;
  const trimmed = trimKey(value);
  try {
    await updateSettings((document) => {
      let providers = document.get('providers');
      if (!(providers instanceof Map)) providers = new Map();
      if (trimmed === '') providers.delete(name);
      else providers.set(name, trimmed);
      document.set('providers', providers);
      return true;
    });
  } catch (error) {
    return fail(error.message.includes('runner.json') ? error.message : `runner.json could not be written: ${error.message}`);
  }
  // Never the key itself: terminals keep their history.
  process.stdout.write(trimmed === '' ? `removed the key ${name}\n` : `stored the key ${name}\n`);
  return 0;
}

function fail(text, code = 1) {
  process.stderr.write(`${text}\n`);
  return code;
}

function usage() {
  process.stderr.write(`${USAGE}\n`);
  return 2;
}

const COMMANDS = { register, run, key };

export async function main(argv) {
  const [name, ...args] = argv;
  const command = Object.hasOwn(COMMANDS, name ?? '') ? COMMANDS[name] : usage;
  return command(args);
}
