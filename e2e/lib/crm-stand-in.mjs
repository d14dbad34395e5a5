// The back end's CRM stand-in (backend/src/crm) for end-to-end tests: started on a free port
// against the cluster of a page or program back end, with a known password; `connectRelay`
// signs a space's owner in on its sign-in page as a browser would, so the space's relay reads.
//
//   const crm = await startCrmStandIn(h.env);          // h.env / b.env: the back end's settings
//   await restartPageGateway(h, crm.gatewayEnv());     // the relay's CRM settings
//   await crm.connectRelay(await h.userClient('owner@vell.test'));
//   crm.keys                                           // the program's four CRM keys
//   await crm.stop();
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { root } from './page.mjs';

const tsx = join(root, 'backend/node_modules/.bin/tsx');
export const crmAccount = { email: 'crm@vell.test', password: 'a CRM password for the end-to-end tests' };

export const crmIds = {
  company: 'c1000000-0000-4000-8000-000000000001',
  jane: 'c2000000-0000-4000-8000-000000000001',
  acme: 'c2000000-0000-4000-8000-000000000002',
  segment: 'c3000000-0000-4000-8000-000000000001',
  partners: 'c3000000-0000-4000-8000-000000000002',
  deal: 'c4000000-0000-4000-8000-000000000001',
  invoice: 'c5000000-0000-4000-8000-000000000001',
  quote: 'c5000000-0000-4000-8000-000000000002',
};

const crmWeb = 'https://app.tamo.test';
export const crmAddress = (kind, id) => `${crmWeb}/c/${crmIds.company}/${kind}/${id}`;

function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

export async function startCrmStandIn(backendEnv) {
  const port = await freePort();
  const env = { ...backendEnv, VELL_CRM_PORT: String(port), VELL_CRM_EMAIL: crmAccount.email, VELL_CRM_PASSWORD: crmAccount.password };
  delete env.VELL_CRM_TLS_CERT;
  delete env.VELL_CRM_TLS_KEY;
  const child = spawn(tsx, [join(root, 'backend/src/crm/main.ts')], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      if ((await fetch(`${url}/health`)).ok) break;
    } catch { /* not yet */ }
    if (i > 200 || child.exitCode !== null) throw new Error('the CRM stand-in did not start');
    await sleep(100);
  }
  // Its public key is signed with the back end's own secret, as the stand-in prints it.
  const anon = JSON.parse(execFileSync(tsx, [join(root, 'backend/src/cli.ts'), 'keys'], { env, encoding: 'utf8' })).anon;

  const crm = {
    url,
    anon,
    keys: { tamo_url: url, tamo_anon_key: anon, tamo_email: crmAccount.email, tamo_password: crmAccount.password },

    /** The settings the back end's relay reads the stand-in with. */
    gatewayEnv: () => ({ VELL_CRM_URL: url, VELL_CRM_ANON_KEY: anon, VELL_CRM_SIGN_IN_URL: `${url}/sign-in` }),

    /** The owner turns the relay on and signs in on the CRM's page, as a browser would. */
    async connectRelay(owner) {
      const { data, error } = await owner.functions.invoke('tamo-relay', { body: { action: 'start' } });
      if (error) throw new Error(`relay start: ${error.message}`);
      const page = new URL(data.authorize_url);
      const form = new URLSearchParams({ redirect_to: page.searchParams.get('redirect_to'), state: page.searchParams.get('state'), ...crmAccount });
      const signed = await fetch(`${url}/sign-in`, { method: 'POST', body: form, redirect: 'manual' });
      if (signed.status !== 303) throw new Error(`CRM sign-in: ${signed.status}`);
      const back = await fetch(signed.headers.get('location'));
      if (!back.ok) throw new Error(`relay callback: ${back.status}`);
      const status = await owner.rpc('tamo_relay_status');
      if (status.data !== 'connected') throw new Error(`relay: ${JSON.stringify(status)}`);
    },

    /** A CRM session's request, as the program's CRM client makes it. */
    async rpc(fn, params, schema = 'crm') {
      const token = await fetch(`${url}/auth/v1/token?grant_type=password`, { method: 'POST',
        headers: { apikey: anon, 'Content-Type': 'application/json' }, body: JSON.stringify(crmAccount) }).then((r) => r.json());
      const r = await fetch(`${url}/rest/v1/rpc/${fn}`, { method: 'POST', body: JSON.stringify(params),
        headers: { apikey: anon, Authorization: `Bearer ${token.access_token}`, 'Content-Type': 'application/json', 'Content-Profile': schema } });
      if (!r.ok) throw new Error(`${fn}: ${r.status} ${await r.text()}`);
      return r.json();
    },

    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      await Promise.race([ended, sleep(3000)]);
      if (child.exitCode === null) child.kill('SIGKILL');
    },
  };
  return crm;
}

/** Restarts a page harness's gateway with more settings (it reads them when it starts). */
export async function restartPageGateway(h, extra) {
  const pidFile = join(h.env.VELL_DATA_DIR, 'gateway.pid');
  const pid = existsSync(pidFile) ? Number(readFileSync(pidFile, 'utf8')) : 0;
  if (pid) {
    try { process.kill(pid, 'SIGTERM'); } catch { /* already gone */ }
    for (let i = 0; i < 50; i++) {
      try { process.kill(pid, 0); } catch { break; }
      await sleep(100);
    }
  }
  Object.assign(h.env, extra);
  execFileSync(join(root, 'backend/scripts/start'), [], { env: h.env, stdio: ['ignore', 'ignore', 'inherit'] });
}
