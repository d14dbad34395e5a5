// The local back end for tests of the real program. The program's page has its back end
// built in (scripts/build: VELL_BACKEND_URL, default http://127.0.0.1:54321, with this tree's
// key), so these tests start a gateway at exactly that address, on a freshly seeded database
// of this tree's cluster. Only one such back end can hold that port: test files that use it
// take a lock (a folder made atomically), so they run one after another while other files
// run beside them.
//
//   const b = await startProgramBackend();     // fresh seed, gateway on the built address
//   const owner = await b.userClient('owner@vell.test');
//   const code = await b.codeFor('member@vell.test');
//   await b.signInProgram(await program.appWindow(), 'member@vell.test');
//   await b.stop();
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

// Not taken from harness.mjs: that module reads the program's path when it is loaded, and
// some tests set it after importing this one.
const root = resolve(fileURLToPath(import.meta.url), '../../..');

const fromBackend = createRequire(join(root, 'backend/package.json'));
const tsx = join(root, 'backend/node_modules/.bin/tsx');
export const programBackendUrl = new URL(process.env.VELL_BACKEND_URL ?? 'http://127.0.0.1:54321');
const lockFolder = join(tmpdir(), `vell-program-backend-${programBackendUrl.port}.lock`);

function lockHolderAlive() {
  try {
    process.kill(Number(readFileSync(join(lockFolder, 'pid'), 'utf8')), 0);
    return true;
  } catch {
    // No pid yet (just made) counts as alive for a moment; an old folder without one is stale.
    try { return Date.now() - statSync(lockFolder).mtimeMs < 5000; } catch { return false; }
  }
}

// Holds the built back-end address for this process; answers the function that frees it.
export async function takeProgramBackendPort(timeout = 15 * 60_000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      mkdirSync(lockFolder);
      writeFileSync(join(lockFolder, 'pid'), String(process.pid));
      return () => rmSync(lockFolder, { recursive: true, force: true });
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      if (!lockHolderAlive()) rmSync(lockFolder, { recursive: true, force: true });
      else if (Date.now() > end) throw new Error(`the program's back end at ${programBackendUrl.href} stays taken`);
      else await sleep(250);
    }
  }
}

export async function startProgramBackend({ env: extraEnv = {} } = {}) {
  const release = await takeProgramBackendPort();
  const database = `vell_e2e_program`;
  const outbox = join(mkdtempSync(join(tmpdir(), 'vell-outbox-')), 'outbox.jsonl');
  const env = {
    ...process.env,
    VELL_DB_NAME: database,
    VELL_GATEWAY_PORT: programBackendUrl.port,
    VELL_PUBLIC_URL: programBackendUrl.origin,
    VELL_AUTH_RESEND_INTERVAL_SECONDS: '0',
    VELL_OUTBOX_FILE: outbox,
    ...extraEnv,
  };
  let gateway = null;
  // The cluster of this tree, with a fresh seeded database; one this call started is stopped
  // again at the end, so a test run leaves no server behind.
  const cluster = (step) => execFileSync('bash', ['-c', `source "$1/backend/scripts/lib.sh" && ${step}`, '_', root],
    { env, stdio: ['ignore', 'ignore', 'inherit'] });
  let startedCluster = false;
  try {
    try { cluster('cluster_running'); } catch { startedCluster = true; }
    cluster('cluster_create && cluster_start');
    execFileSync(tsx, [join(root, 'backend/src/cli.ts'), 'migrate', '--fresh', '--seed', '--database', database],
      { env, stdio: ['ignore', 'ignore', 'inherit'] });
    gateway = spawn(tsx, [join(root, 'backend/src/main.ts')], { env, stdio: ['ignore', 'ignore', 'inherit'] });
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(new URL('/health', programBackendUrl))).ok) break;
      } catch { /* not yet */ }
      if (i > 150 || gateway.exitCode !== null) throw new Error(`no gateway at ${programBackendUrl.href}: is another back end on that port?`);
      await sleep(100);
    }
  } catch (error) {
    gateway?.kill('SIGTERM');
    if (startedCluster) try { cluster('cluster_stop'); } catch { /* reported by pg_ctl */ }
    release();
    throw error;
  }
  const keys = JSON.parse(execFileSync(tsx, [join(root, 'backend/src/cli.ts'), 'keys'], { env, encoding: 'utf8' }));
  const clients = [];

  const b = {
    url: programBackendUrl.origin,
    keys,
    env,

    async codeFor(address) {
      const r = await fetch(new URL(`/auth/v1/outbox?to=${encodeURIComponent(address)}`, programBackendUrl),
        { headers: { apikey: keys.service, authorization: `Bearer ${keys.service}` } });
      if (!r.ok) throw new Error(`outbox: ${r.status}`);
      const code = (await r.json()).filter((m) => m.code).at(-1)?.code;
      if (!code) throw new Error(`no code was sent to ${address}`);
      return code;
    },

    // Another person acting from outside the program, with the real client library.
    async userClient(address) {
      const { createClient } = fromBackend('@supabase/supabase-js');
      const client = createClient(b.url, keys.anon, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        realtime: { transport: fromBackend('ws') }, db: { retry: false },
      });
      const sent = await client.auth.signInWithOtp({ email: address });
      if (sent.error) throw sent.error;
      const { error } = await client.auth.verifyOtp({ email: address, token: await b.codeFor(address), type: 'email' });
      if (error) throw error;
      clients.push(client);
      return client;
    },

    // A session for the program's page: put into its storage as the page keeps it.
    async sessionOf(address) {
      const client = await b.userClient(address);
      return (await client.auth.getSession()).data.session;
    },

    // Signs the program's app window (a harness Session) in as `address` and reloads its page.
    async signInProgram(session, address) {
      const value = JSON.stringify(await b.sessionOf(address));
      await session.execute((v) => { localStorage.setItem('vell.session', v); location.reload(); }, value);
    },

    async stop() {
      for (const c of clients) c.realtime.disconnect();
      if (gateway.exitCode === null) {
        gateway.kill('SIGTERM');
        await new Promise((done) => gateway.once('exit', done));
      }
      rmSync(join(outbox, '..'), { recursive: true, force: true });
      if (startedCluster) cluster('cluster_stop');
      release();
    },
  };
  return b;
}
