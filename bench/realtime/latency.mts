// Realtime latency: the time from a message insert by one client to its arrival at another
// client subscribed to the thread, against a bare NOTIFY round trip on the same database.
// One change at a time (each waits for its arrival), a bounded number of rounds, both sides
// alternating. Prints p50 and p95 of each and the ratio of the p95s.
// Usage: bench/realtime/run [rounds]   (default 200)
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadConfig } from '../../backend/src/config.ts';
import { ids, startBackend } from '../../backend/test/harness.ts';

const backendRoot = resolve(fileURLToPath(import.meta.url), '../../../backend');
const pg = createRequire(join(backendRoot, 'package.json'))('pg') as typeof import('pg');
const rounds = Number(process.argv[2] ?? 200);
const database = 'vell_bench_realtime';

const backend = await startBackend(database);
const writer = await backend.signIn('owner');
const reader = await backend.signIn('member');

// The subscriber: resolves the waiter of each body as it arrives.
const waiting = new Map<string, () => void>();
await new Promise<void>((ready, fail) => {
  reader.channel(`thread:${ids.home}`)
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages', filter: `conversation_id=eq.${ids.home}` },
      (p) => waiting.get((p.new as { body: string }).body)?.())
    .subscribe((status) => (status === 'SUBSCRIBED' ? ready() : status !== 'CLOSED' && fail(new Error(status))));
});

const config = loadConfig();
const connect = async () => {
  const c = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'authenticator',
    password: config.secrets.db_authenticator_password });
  await c.connect();
  return c;
};
const listener = await connect();
const notifier = await connect();
await listener.query('listen bench_round_trip');
const notified = new Map<string, () => void>();
listener.on('notification', (n) => notified.get(n.payload ?? '')?.());

const arrival = (map: Map<string, () => void>, key: string) => new Promise<void>((done, fail) => {
  const timer = setTimeout(() => fail(new Error(`no arrival for ${key}`)), 5000);
  map.set(key, () => { clearTimeout(timer); map.delete(key); done(); });
});

async function viaRealtime(i: number): Promise<number> {
  const body = `bench ${i} ${Date.now()}`;
  const came = arrival(waiting, body);
  const start = performance.now();
  const { error } = await writer.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body });
  if (error) throw new Error(error.message);
  await came;
  return performance.now() - start;
}

async function viaNotify(i: number): Promise<number> {
  const key = `n${i}`;
  const came = arrival(notified, key);
  const start = performance.now();
  await notifier.query("select pg_notify('bench_round_trip', $1)", [key]);
  await came;
  return performance.now() - start;
}

const realtime: number[] = [];
const notify: number[] = [];
for (let i = 0; i < 10; i++) { await viaRealtime(-i); await viaNotify(-i); } // warm up
for (let i = 0; i < rounds; i++) {
  if (i % 2) { realtime.push(await viaRealtime(i)); notify.push(await viaNotify(i)); }
  else { notify.push(await viaNotify(i)); realtime.push(await viaRealtime(i)); }
}

const pct = (values: number[], p: number) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
};
const line = (name: string, v: number[]) => `${name}: p50 ${pct(v, 50).toFixed(2)} ms, p95 ${pct(v, 95).toFixed(2)} ms`;
console.log(`rounds: ${rounds}`);
console.log(line('insert to subscriber', realtime));
console.log(line('bare NOTIFY round trip', notify));
console.log(`p95 ratio ${(pct(realtime, 95) / pct(notify, 95)).toFixed(1)}; goal: insert to subscriber p95 ≤ 100 ms (${pct(realtime, 95) <= 100 ? 'met' : 'not met'})`);

reader.realtime.disconnect();
await listener.end();
await notifier.end();
await backend.stop();
process.exit(0);
