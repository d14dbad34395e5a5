import { createRequire } from 'node:module';
import { loadConfig } from '../../backend/src/config.ts';
import { ids, startBackend } from '../../backend/test/harness.ts';
const pg = createRequire(new URL('../../backend/package.json', import.meta.url).pathname)('pg');
const config = loadConfig();
const backend = await startBackend('vell_probe_ins');
const writer = await backend.signIn('owner');
const token = (await writer.auth.getSession()).data.session!.access_token;
const now = () => performance.now();
async function time(name: string, f: () => Promise<unknown>) {
  const t: number[] = [];
  for (let i = 0; i < 400; i++) { const s = now(); await f(); t.push(now() - s); }
  const l = t.slice(100).sort((a, b) => a - b);
  console.log(name.padEnd(20), 'p50', l[150].toFixed(2), 'p95', l[285].toFixed(2));
}
const url = `${backend.url}/rest/v1/messages?select=id&conversation_id=eq.${ids.home}&limit=1`;
const headers = { apikey: backend.anon, authorization: `Bearer ${token}` };
await time('health fetch', () => fetch(`${backend.url}/health`).then((r) => r.text()));
await time('read fetch', () => fetch(url, { headers }).then((r) => r.text()));
await time('read supabase-js', () => writer.from('messages').select('id').eq('conversation_id', ids.home).limit(1));
const db = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_probe_ins', user: 'authenticator', password: config.secrets.db_authenticator_password });
await db.connect();
const claims = JSON.stringify({ sub: ids.owner, role: 'authenticated' });
await time('read sql one text', () => db.query(`begin; select set_config('role','authenticated',true), set_config('request.jwt.claims', '${claims}', true), set_config('statement_timeout','15000ms',true), auth.require_account('${ids.owner}'::uuid); select id from messages where conversation_id = '${ids.home}' limit 1; commit`));
let k = 0;
await time('insert sql', () => db.query(`begin; select set_config('role','authenticated',true), set_config('request.jwt.claims', '${claims}', true), set_config('statement_timeout','15000ms',true), auth.require_account('${ids.owner}'::uuid); insert into messages (conversation_id, sender_kind, sender_id, kind, body) values ('${ids.home}', 'human', '${ids.owner}', 'text', 'sql ${k++}'); commit`));
await time('insert supabase-js', () => writer.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: `p ${k++}` }));
await time('insert sql again', () => db.query(`begin; select set_config('role','authenticated',true), set_config('request.jwt.claims', '${claims}', true), set_config('statement_timeout','15000ms',true), auth.require_account('${ids.owner}'::uuid); insert into messages (conversation_id, sender_kind, sender_id, kind, body) values ('${ids.home}', 'human', '${ids.owner}', 'text', 'sql ${k++}'); commit`));
await time('select 1', () => db.query('select 1'));
await db.end();
await backend.stop();
process.exit(0);
