// Reading a thread under the access rules, in one run:
//  - a 200-message thread read as a member, straight on PostgreSQL, against the same read
//    without row-level security (as the superuser); median of sequential reads (goal ≤ 2×);
//  - reads a second of that thread's latest 40 messages through the data API with 50 clients
//    at once, each a person of the space (goal ≥ 2,000/s); the same 50 clients as one person,
//    who holds at most `db_connections_per_caller` connections at once; and with 8, against
//    the same query run directly.
// Needs the database cluster (scripts/start) running.
// Usage: node --import tsx bench/thread-read.ts [seconds per side]
import { randomUUID } from 'node:crypto';
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { signJwt } from '../src/jwt.ts';
import { startBackend, ids } from '../test/harness.ts';

const seconds = Number(process.argv[2] ?? 3);
const backend = await startBackend('vell_bench');
const member = await backend.signIn('member');
const token = (await member.auth.getSession()).data.session!.access_token;
const config = loadConfig();
const connect = (user: string, password: string, max: number) =>
  new pg.Pool({ host: config.db_host, port: config.db_port, database: 'vell_bench', user, password, max });

const admin = connect('postgres', config.secrets.db_superuser_password, 1);
await admin.query(`insert into messages (conversation_id, sender_kind, kind, body, created_at)
  select $1, 'system', 'text', 'message ' || g, now() - make_interval(secs => 1000 - g) from generate_series(1, 200) g`, [ids.home]);
// Fifty people of the space, members of its common thread, each with a token.
const people = Array.from({ length: 50 }, () => randomUUID());
await admin.query(`update families set plan = 'enterprise' where id = $1`, [ids.space]);
await admin.query(`
  with p as (select unnest($1::uuid[]) as id),
  u as (insert into auth.users (id, email) select id, 'reader-' || id || '@vell.test' from p returning id),
  a as (insert into accounts (id) select id from u returning id),
  f as (insert into family_members (family_id, account_id) select $2, id from a returning account_id)
  insert into conversation_members (conversation_id, member_kind, member_id) select $3, 'human', account_id from f
  on conflict do nothing`, [people, ids.space, ids.home]);
const iat = Math.floor(Date.now() / 1000);
const tokens = people.map((sub) => signJwt({ sub, role: 'authenticated', aud: 'authenticated', iat, exp: iat + 3600 },
  config.secrets.jwt_secret));
await admin.query('analyze');

async function rate(parallel: number, one: (client: number) => Promise<void>): Promise<number> {
  const end = Date.now() + seconds * 1000;
  let done = 0;
  await Promise.all(Array.from({ length: parallel }, async (_, client) => {
    while (Date.now() < end) { await one(client); done++; }
  }));
  return done / seconds;
}
const median = (values: number[]) => { const s = [...values].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

// The read as the member: the role and claims the data API sets, in one transaction.
const claims = JSON.stringify({ sub: ids.member, role: 'authenticated' });
const asMember = connect('authenticator', config.secrets.db_authenticator_password, 50);
const threadRead = 'select * from messages where conversation_id = $1 order by created_at desc, id desc limit 200';
async function readAsMember(query: string): Promise<number> {
  const c = await asMember.connect();
  try {
    await c.query('begin');
    await c.query("select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)", [claims]);
    const rows = (await c.query(query, [ids.home])).rowCount ?? 0;
    await c.query('commit');
    return rows;
  } finally { c.release(); }
}
const timed = async (read: () => Promise<unknown>) => {
  const times: number[] = [];
  for (let i = 0; i < 200; i++) {
    const start = performance.now();
    await read();
    times.push(performance.now() - start);
  }
  return median(times.slice(20));
};
const seen = await readAsMember(threadRead);
if (seen < 200) throw new Error(`the member reads ${seen} of the thread's messages`);
const restricted = await timed(() => readAsMember(threadRead));
const unrestricted = await timed(async () => {
  const c = await admin.connect();
  try {
    await c.query('begin');
    await c.query("select set_config('request.jwt.claims', $1, true)", [claims]);  // the same round trips
    await c.query(threadRead, [ids.home]);
    await c.query('commit');
  } finally { c.release(); }
});

const url = `${backend.url}/rest/v1/messages?select=*&conversation_id=eq.${ids.home}&order=created_at.desc&limit=40`;
const viaApi = (parallel: number, tokenOf: (client: number) => string = () => token) => rate(parallel, async (client) => {
  const r = await fetch(url, { headers: { apikey: backend.anon, Authorization: `Bearer ${tokenOf(client)}` } });
  if (!r.ok) throw new Error(`data API: ${r.status}`);
  await r.arrayBuffer();
});
const api8 = await viaApi(8);
const api50 = await viaApi(50, (client) => tokens[client]);
const api50one = await viaApi(50);
const direct = await rate(8, async () => { await readAsMember(threadRead.replace('limit 200', 'limit 40')); });
await asMember.end();
await admin.end();
await backend.stop();

console.log(`200-message read as a member: ${restricted.toFixed(2)} ms, without row-level security ${unrestricted.toFixed(2)} ms, ` +
  `ratio ${(restricted / unrestricted).toFixed(2)} (goal ≤ 2)`);
console.log(`data API, 50 clients: ${api50.toFixed(0)} reads/s (goal ≥ 2,000); the 50 as one person: ${api50one.toFixed(0)} reads/s`);
console.log(`thread read, 8 clients: data API ${api8.toFixed(0)}/s, direct ${direct.toFixed(0)}/s, ratio ${(api8 / direct).toFixed(2)}`);
