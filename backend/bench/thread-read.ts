// Requests per second of a typical thread read (the latest 40 messages, as the page asks)
// through the data API, against the same query run directly on PostgreSQL, in one run.
// Prints both rates and their ratio. Needs the database cluster (scripts/start) running.
// Usage: node --import tsx bench/thread-read.ts [seconds per side]
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { startBackend, ids } from '../test/harness.ts';

const seconds = Number(process.argv[2] ?? 3);
const parallel = 8;
const backend = await startBackend('vell_bench');
const owner = await backend.signIn('owner');
const token = (await owner.auth.getSession()).data.session!.access_token;
const config = loadConfig();

async function rate(one: () => Promise<void>): Promise<number> {
  const end = Date.now() + seconds * 1000;
  let done = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    while (Date.now() < end) { await one(); done++; }
  }));
  return done / seconds;
}

const url = `${backend.url}/rest/v1/messages?select=*&conversation_id=eq.${ids.home}&order=created_at.desc&limit=40`;
const viaApi = await rate(async () => {
  const r = await fetch(url, { headers: { apikey: backend.anon, Authorization: `Bearer ${token}` } });
  if (!r.ok) throw new Error(`data API: ${r.status}`);
  await r.arrayBuffer();
});

const pool = new pg.Pool({ host: config.db_host, port: config.db_port, database: 'vell_bench', user: 'authenticator',
  password: config.secrets.db_authenticator_password, max: parallel });
const claims = JSON.stringify({ sub: ids.owner, role: 'authenticated' });
const direct = await rate(async () => {
  const c = await pool.connect();
  try {
    await c.query('begin');
    await c.query("select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)", [claims]);
    await c.query('select * from messages where conversation_id = $1 order by created_at desc limit 40', [ids.home]);
    await c.query('commit');
  } finally { c.release(); }
});
await pool.end();
await backend.stop();

console.log(`thread read: data API ${viaApi.toFixed(0)}/s, direct ${direct.toFixed(0)}/s, ratio ${(viaApi / direct).toFixed(2)}`);
