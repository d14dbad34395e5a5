// Realtime fan-out: one thread with many subscribers (each a person of its own on a socket of
// its own), one message insert every 100 ms, and the time from each insert to its arrival at
// every subscriber; against a bare relay of NOTIFY to the same number of sockets in the same
// run. Subscribers live in worker threads, so receiving does not hold up the sender's clock.
// Prints p50/p95/p99 and what was lost for each, and the ratio of the p95s.
// Usage: bench/realtime/run fanout [changes per size] [sizes, comma-separated]
import { randomUUID } from 'node:crypto';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { loadConfig } from '../../backend/src/config.ts';
import { signJwt } from '../../backend/src/jwt.ts';
import { ids, startBackend } from '../../backend/test/harness.ts';

const here = resolve(fileURLToPath(import.meta.url), '..');
const backendRoot = resolve(here, '../../backend');
const pg = createRequire(join(backendRoot, 'package.json'))('pg') as typeof import('pg');
const changes = Number(process.argv[2] ?? 50);
const sizes = (process.argv[3] ?? '200,2000').split(',').map(Number);
const database = 'vell_bench_fanout';
const workers = 4;
const intervalMs = 100;
const goals: Record<number, number> = { 200: 25, 2000: 100 };

const config = loadConfig();
const backend = await startBackend(database);
const writer = await backend.signIn('owner');
const db = { host: config.db_host, port: config.db_port, database, user: 'authenticator', password: config.secrets.db_authenticator_password };
const admin = new pg.Client({ ...db, user: 'postgres', password: config.secrets.db_superuser_password });
await admin.connect();

// People of the space who are members of its common thread, with a token each (the space on
// the plan without a people limit).
await admin.query(`update families set plan = 'enterprise' where id = $1`, [ids.space]);
async function people(n: number): Promise<string[]> {
  const made = Array.from({ length: n }, () => randomUUID());
  await admin.query(`
    with p as (select unnest($1::uuid[]) as id),
    u as (insert into auth.users (id, email) select id, 'fan-' || id || '@vell.test' from p returning id),
    a as (insert into accounts (id) select id from u returning id),
    f as (insert into family_members (family_id, account_id) select $2, id from a returning account_id)
    insert into conversation_members (conversation_id, member_kind, member_id) select $3, 'human', account_id from f
    on conflict do nothing`, [made, ids.space, ids.home]);
  const iat = Math.floor(Date.now() / 1000);
  return made.map((sub) => signJwt({ sub, role: 'authenticated', email: `fan-${sub}@vell.test`, iat, exp: iat + 3600 },
    config.secrets.jwt_secret));
}

type Arrivals = [number, number][][];
async function subscribe(kind: 'gateway' | 'bare', url: string, tokens: string[]) {
  const share = Math.ceil(tokens.length / workers);
  const started = Array.from({ length: workers }, (_, w) => new Worker(join(here, 'subscribers.mjs'), {
    workerData: { backendRoot, url, kind, tokens: tokens.slice(w * share, (w + 1) * share), topic: `realtime:thread:${ids.home}`,
      binding: { event: 'INSERT', schema: 'public', table: 'messages', filter: `conversation_id=eq.${ids.home}` } },
  }));
  await Promise.all(started.map((w) => new Promise((ready, fail) => {
    w.once('error', fail);
    w.once('message', ready);
  })));
  return {
    async report(): Promise<Arrivals> {
      const parts = await Promise.all(started.map((w) => new Promise<Arrivals>((done) => {
        w.once('message', (m) => done(m.arrivals));
        w.postMessage('report');
      })));
      await Promise.all(started.map((w) => w.terminate()));
      return parts.flat();
    },
  };
}

const now = () => performance.timeOrigin + performance.now();
const settle = () => new Promise((r) => setTimeout(r, 1500));

// Sends `changes` numbered changes one interval apart; gives each one's start time.
async function paced(send: (i: number) => Promise<void>): Promise<number[]> {
  const sent: Promise<void>[] = [];
  const times: number[] = [];
  for (let i = 0; i < changes; i++) {
    times.push(now());
    sent.push(send(i));
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  await Promise.all(sent);
  return times;
}

function latencies(sent: number[], arrivals: Arrivals) {
  const out: number[] = [];
  let lost = 0;
  for (const mine of arrivals) {
    const seen = new Map(mine);
    sent.forEach((t, i) => (seen.has(i) ? out.push(seen.get(i)! - t) : lost++));
  }
  return { values: out.sort((a, b) => a - b), lost, of: sent.length * arrivals.length };
}
const pct = (s: number[], p: number) => s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
const describe = (name: string, r: ReturnType<typeof latencies>) =>
  `${name}: p50 ${pct(r.values, 50).toFixed(1)} ms, p95 ${pct(r.values, 95).toFixed(1)} ms, p99 ${pct(r.values, 99).toFixed(1)} ms, lost ${r.lost} of ${r.of}`;

const relay = new Worker(join(here, 'relay.mjs'), { workerData: { backendRoot, db } });
const relayPort = await new Promise<number>((r) => relay.once('message', (m) => r(m.port)));
const notifier = new pg.Client(db);
await notifier.connect();
const socketUrl = `${backend.url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${backend.anon}&vsn=2.0.0`;

let have: string[] = [];
for (const size of sizes) {
  have = have.concat(await people(size - have.length));
  const tokens = have.slice(0, size);

  const viaGateway = await subscribe('gateway', socketUrl, tokens);
  // A few changes first, left out, so the figures are of a gateway that has been running.
  for (let i = 0; i < 5; i++) {
    await writer.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: `warm ${i}` });
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  await settle();
  const inserts: number[] = [];
  const gatewaySent = await paced(async (i) => {
    const start = now();
    const { error } = await writer.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.owner, kind: 'text', body: `fan ${i}` });
    if (error) throw new Error(error.message);
    inserts.push(now() - start);
  });
  await settle();
  const gateway = latencies(gatewaySent, await viaGateway.report());

  const viaRelay = await subscribe('bare', `ws://127.0.0.1:${relayPort}`, tokens);
  const bareSent = await paced(async (i) => { await notifier.query("select pg_notify('bench_fanout', $1)", [String(i)]); });
  await settle();
  const bare = latencies(bareSent, await viaRelay.report());

  console.log(`fan-out to ${size} subscribers, ${changes} changes ${intervalMs} ms apart`);
  console.log(`  ${describe('insert to every subscriber', gateway)}`);
  console.log(`  ${describe('bare NOTIFY relay', bare)}`);
  inserts.sort((a, b) => a - b);
  console.log(`  (the insert's own answer: p50 ${pct(inserts, 50).toFixed(1)} ms, p95 ${pct(inserts, 95).toFixed(1)} ms)`);
  const p95 = pct(gateway.values, 95);
  const goal = goals[size];
  console.log(`  p95 ratio ${(p95 / pct(bare.values, 95)).toFixed(1)}${goal ? `; goal: p95 ≤ ${goal} ms, nothing lost (${p95 <= goal && !gateway.lost ? 'met' : 'not met'})` : ''}`);
}

relay.postMessage('stop');
await new Promise((r) => relay.once('message', r));
await notifier.end();
await admin.end();
await backend.stop();
process.exit(0);
