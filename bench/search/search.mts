// The message search as the page asks it (`search_messages` through the data API, with the
// signed-in owner's token) against the same statement run directly on the database as that
// owner, over 100,000 messages. Rounds alternate; each query is a word that a tenth to a fifth of
// the messages hold.
// Prints p50 and p95 of each and the ratio of the p50s and p95s (goal: ≤ 1.5, p95 < 150 ms), and
// what a call through the data API costs by itself (a one-row procedure, both ways), which the
// ratio holds on top of the search.
// Usage: bench/search/run [rounds]   (default 20)
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadConfig } from '../../backend/src/config.ts';
import { ids, startBackend } from '../../backend/test/harness.ts';

const backendRoot = resolve(fileURLToPath(import.meta.url), '../../../backend');
const pg = createRequire(join(backendRoot, 'package.json'))('pg') as typeof import('pg');
const rounds = Number(process.argv[2] ?? 20);
const database = 'vell_bench_search';
const MESSAGES = 100_000;
const WORDS = ['budget', 'invoice', 'meeting', 'zebra', 'harbour', 'lantern', 'orchard', 'quarry', 'saffron', 'tundra'];

const backend = await startBackend(database);
const config = loadConfig();
const superuser = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'postgres', password: config.secrets.db_superuser_password });
await superuser.connect();
// The rows are written without their triggers (tagging, change capture): only reading is timed.
await superuser.query('set session_replication_role = replica');
await superuser.query(`
  insert into messages (conversation_id, sender_kind, sender_id, kind, body, created_at)
  select $1, 'human', $2, 'text',
         'Note ' || g || ' about the ' || ($3::text[])[1 + g % 10] || ' and the ' || ($3::text[])[1 + (g * 7) % 10] || ' of week ' || (g % 52),
         now() - make_interval(secs => g)
  from generate_series(1, $4) g`, [ids.home, ids.owner, WORDS, MESSAGES]);
await superuser.query('analyze messages');
await superuser.end();

const owner = await backend.signIn('owner');
const { data: session } = await owner.auth.getSession();
const sub = session.session!.user.id;

const direct = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'authenticator', password: config.secrets.db_authenticator_password });
await direct.connect();
await direct.query("select set_config('role', 'authenticated', false), set_config('request.jwt.claims', $1, false)", [JSON.stringify({ sub, role: 'authenticated' })]);

const SQL = 'select * from public.search_messages($1, $2, $3, $4)';
const word = (i: number) => WORDS[i % WORDS.length];

let refused = 0;
let lastRefusal = '';
async function viaApi(i: number): Promise<number> {
  const start = performance.now();
  const { data, error } = await owner.rpc('search_messages', { p_family_id: ids.space, p_tag_id: null, p_query: word(i), p_limit: 100 });
  // A search the gateway stops at its statement limit counts as that long, and is reported.
  if (error) {
    refused++;
    lastRefusal = error.message;
  } else if (!data?.length) throw new Error('no hit');
  return performance.now() - start;
}

async function viaSql(i: number): Promise<number> {
  const start = performance.now();
  const { rows } = await direct.query(SQL, [ids.space, null, word(i), 100]);
  if (!rows.length) throw new Error('no hit');
  return performance.now() - start;
}

// What the data API costs by itself: a procedure that reads one row, both ways.
async function emptyViaApi(): Promise<number> {
  const start = performance.now();
  const { error } = await owner.rpc('is_space_admin', { p_family_id: ids.space });
  if (error) throw new Error(error.message);
  return performance.now() - start;
}

async function emptyViaSql(): Promise<number> {
  const start = performance.now();
  await direct.query('select public.is_space_admin($1)', [ids.space]);
  return performance.now() - start;
}

const api: number[] = [];
const sql: number[] = [];
const emptyApi: number[] = [];
const emptySql: number[] = [];
// Warm up: both paths once, then the gateway's request path until its code is compiled, as a
// gateway in use is (a cold one spends a few milliseconds a call interpreting it).
for (let i = 0; i < 2; i++) { await viaApi(i); await viaSql(i); await emptyViaApi(); await emptyViaSql(); }
for (let i = 0; i < 1000; i++) await emptyViaApi();
refused = 0;
for (let i = 0; i < rounds; i++) {
  if (i % 2) { api.push(await viaApi(i)); sql.push(await viaSql(i)); }
  else { sql.push(await viaSql(i)); api.push(await viaApi(i)); }
  emptyApi.push(await emptyViaApi());
  emptySql.push(await emptyViaSql());
}

const pct = (values: number[], p: number) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
};
const line = (name: string, v: number[]) => `${name}: p50 ${pct(v, 50).toFixed(2)} ms, p95 ${pct(v, 95).toFixed(2)} ms`;
console.log(`search over ${MESSAGES.toLocaleString('en')} messages, ${rounds} rounds`);
console.log(line('  data API', api));
console.log(line('  direct SQL', sql));
if (refused) console.log(`  ${refused} of ${rounds} API searches were stopped: ${lastRefusal}`);
console.log(`  ratio p50 ${(pct(api, 50) / pct(sql, 50)).toFixed(2)}, p95 ${(pct(api, 95) / pct(sql, 95)).toFixed(2)} (goal ≤ 1.5; p95 under 150 ms)`);
console.log(`  the data API's own cost, a one-row procedure: p50 ${(pct(emptyApi, 50) - pct(emptySql, 50)).toFixed(2)} ms more than directly`
  + ` (${pct(emptyApi, 50).toFixed(2)} against ${pct(emptySql, 50).toFixed(2)} ms)`);

await direct.end();
await backend.stop();
process.exit(0);
