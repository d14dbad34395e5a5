// The CRM stand-in's gateway, laid out like a hosted project: password sign-in at /auth/v1,
// procedures and table reads at /rest/v1 (schema by Content-Profile / Accept-Profile), signed
// file addresses at /storage/v1. Every request runs as the signed-in CRM user. Its sign-in
// page (/sign-in) is where the relay sends people; with a certificate it is served over https.
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { extname, join } from 'node:path';
import pg from 'pg';
import type { Config } from '../config.ts';
import { runAs } from '../db.ts';
import { corsHeaders, HttpError, readJson, sendJson } from '../http.ts';
import { projectKeys, signJwt, verifyJwt, type Claims } from '../jwt.ts';
import { fileOf, parseKey, splitObjectPath } from '../storage/keys.ts';
import { checkSignedToken, signObject } from '../storage/signing.ts';
import { crmSecret, passwordMatches } from './database.ts';

const schemas = new Set(['public', 'crm']);
const tokenLife = 3600;
const fail = (status: number, code: string, message: string) => new HttpError(status, { code, message, details: null, hint: null });

interface Catalog {
  columns: Map<string, Set<string>>; // "schema.table" → columns readable by the data API
  functions: Map<string, { args: string[]; set: boolean }>; // "schema.function" → argument names, returns a set
}

async function loadCatalog(pool: pg.Pool): Promise<Catalog> {
  const cols = await pool.query<{ t: string; c: string }>(`
    select n.nspname || '.' || c.relname as t, a.attname as c
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
    where n.nspname in ('public', 'crm') and c.relkind = 'r'`);
  const fns = await pool.query<{ f: string; args: string[]; set: boolean }>(`
    select n.nspname || '.' || p.proname as f, p.proargnames as args, p.proretset as set from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace where n.nspname in ('public', 'crm') and p.proargnames is not null`);
  const columns = new Map<string, Set<string>>();
  for (const r of cols.rows) columns.set(r.t, (columns.get(r.t) ?? new Set()).add(r.c));
  return { columns, functions: new Map(fns.rows.map((r) => [r.f, { args: r.args, set: r.set }])) };
}

const ident = (name: string) => `"${name.replace(/"/g, '""')}"`;

// select=a,b&col=eq.v&col=is.null&order=col.desc&limit=n, with names checked against the catalog.
export function tableQuery(catalog: Catalog, schema: string, table: string, params: URLSearchParams): { sql: string; values: unknown[] } {
  const cols = catalog.columns.get(`${schema}.${table}`);
  if (!cols) throw fail(404, 'PGRST205', `Could not find the table '${schema}.${table}' in the schema cache`);
  const column = (c: string) => {
    if (!cols.has(c)) throw fail(400, '42703', `column ${table}.${c} does not exist`);
    return ident(c);
  };
  const values: unknown[] = [];
  const select = params.get('select') ?? '*';
  const list = select === '*' ? '*' : select.split(',').map((c) => column(c.trim())).join(', ');
  const where: string[] = [];
  let order = '';
  let limit = '';
  for (const [key, value] of params) {
    if (key === 'select') continue;
    if (key === 'order') {
      order = ' order by ' + value.split(',').map((o) => {
        const [c, dir] = o.split('.');
        return `${column(c)} ${dir === 'desc' ? 'desc' : 'asc'}`;
      }).join(', ');
    } else if (key === 'limit') {
      const n = Number(value);
      if (!Number.isInteger(n) || n < 0) throw fail(400, 'PGRST102', 'limit must be a whole number');
      limit = ` limit ${n}`;
    } else if (value.startsWith('eq.')) {
      values.push(value.slice(3));
      where.push(`${column(key)}::text = $${values.length}`);
    } else if (value === 'is.null') where.push(`${column(key)} is null`);
    else throw fail(400, 'PGRST100', `unsupported filter ${key}=${value}`);
  }
  return { sql: `select ${list} from ${ident(schema)}.${ident(table)}${where.length ? ' where ' + where.join(' and ') : ''}${order}${limit}`, values };
}

function profileOf(req: IncomingMessage, header: 'accept-profile' | 'content-profile'): string {
  const p = req.headers[header];
  const schema = typeof p === 'string' ? p : 'public';
  if (!schemas.has(schema)) throw fail(406, 'PGRST106', 'The schema must be one of the following: public, crm');
  return schema;
}

const signInPage = `<!doctype html><html lang="en"><meta charset="utf-8"><title>Tamo</title>
<body style="font-family:sans-serif;max-width:32rem;margin:4rem auto"><h1>Tamo</h1>
<p>You are signed in to Tamo. You can go back to Vell.</p></body></html>`;

export interface Tls { key: Buffer; cert: Buffer }

export async function startCrm(config: Config, database: string, port: number, tls?: Tls): Promise<{ server: Server; pool: pg.Pool; close(): Promise<void> }> {
  const pool = new pg.Pool({ host: config.db_host, port: config.db_port, database, user: 'authenticator',
    password: config.secrets.db_authenticator_password, max: 5, application_name: 'vell-crm' });
  const catalog = await loadCatalog(pool);
  const secret = crmSecret(config);
  const anon = projectKeys(config.secrets.jwt_secret).anon;
  const files = join(config.data_dir, 'storage', database);

  const claimsOf = (req: IncomingMessage): Claims => {
    const m = /^Bearer\s+(.+)$/i.exec(req.headers.authorization ?? '');
    const v = m ? verifyJwt(m[1], secret) : null;
    if (!v?.ok || v.claims.role !== 'authenticated') throw fail(401, 'PGRST301', 'sign in first');
    return v.claims;
  };

  async function signIn(req: IncomingMessage, res: ServerResponse, url: URL) {
    if (url.searchParams.get('grant_type') !== 'password') throw fail(400, 'unsupported_grant_type', 'password grant only');
    const body = (await readJson(req)) as { email?: unknown; password?: unknown } | undefined;
    const email = typeof body?.email === 'string' ? body.email.trim().toLowerCase() : '';
    const password = typeof body?.password === 'string' ? body.password : '';
    const user = await runAs(pool, 'service_role', {}, (db) =>
      db.query<{ id: string; password_hash: string }>('select id, password_hash from crm_auth.users where email = $1', [email]));
    const row = user.rows[0];
    if (!row || !passwordMatches(password, row.password_hash)) throw fail(400, 'invalid_credentials', 'Invalid login credentials');
    const now = Math.floor(Date.now() / 1000);
    const access = signJwt({ sub: row.id, role: 'authenticated', aud: 'crm', email, iat: now, exp: now + tokenLife }, secret);
    sendJson(res, 200, { access_token: access, token_type: 'bearer', expires_in: tokenLife, user: { id: row.id, email } });
  }

  async function rpc(req: IncomingMessage, res: ServerResponse, name: string) {
    const claims = claimsOf(req);
    const schema = profileOf(req, 'content-profile');
    const fn = catalog.functions.get(`${schema}.${name}`);
    const args = fn?.args ?? [];
    if (!fn) throw fail(404, 'PGRST202', `Could not find the function ${schema}.${name} in the schema cache`);
    const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
    const given = Object.keys(body);
    if (given.some((k) => !args.includes(k))) throw fail(404, 'PGRST202', `Could not find the function ${schema}.${name}(${given.join(', ')})`);
    const values = given.map((k) => (typeof body[k] === 'object' && body[k] !== null && !Array.isArray(body[k]) ? JSON.stringify(body[k]) : body[k]));
    const call = `${ident(schema)}.${ident(name)}(${given.map((k, i) => `${ident(k)} => $${i + 1}`).join(', ')})`;
    const r = await runAs(pool, 'authenticated', claims, (db) => db.query(`select to_jsonb(r) as v from ${call} r`, values));
    const rows = r.rows.map((x) => x.v);
    sendJson(res, 200, fn.set ? rows : (rows[0] ?? null));
  }

  async function read(req: IncomingMessage, res: ServerResponse, url: URL, table: string) {
    const claims = claimsOf(req);
    const q = tableQuery(catalog, profileOf(req, 'accept-profile'), table, url.searchParams);
    const r = await runAs(pool, 'authenticated', claims, (db) => db.query(q.sql, q.values));
    sendJson(res, 200, r.rows);
  }

  // Signing is for files that an attachment row the user may read names.
  async function sign(req: IncomingMessage, res: ServerResponse, rest: string) {
    const claims = claimsOf(req);
    const split = splitObjectPath(rest);
    const key = split && parseKey(split.bucket, split.name);
    if (!key || typeof key === 'string' || key.bucket !== 'attachments') throw fail(400, 'InvalidKey', 'Invalid key');
    const body = (await readJson(req)) as { expiresIn?: unknown } | undefined;
    const expiresIn = typeof body?.expiresIn === 'number' && body.expiresIn > 0 && body.expiresIn <= 86400 ? Math.floor(body.expiresIn) : 0;
    if (!expiresIn) throw fail(400, 'InvalidRequest', 'expiresIn must be a number of seconds');
    const seen = await runAs(pool, 'authenticated', claims, (db) =>
      db.query('select 1 from public.attachments where storage_path = $1', [key.name]));
    if (seen.rowCount === 0) throw fail(404, 'not_found', 'Object not found');
    sendJson(res, 200, { signedURL: `/object/sign/attachments/${key.name}?token=${signObject(key, expiresIn, secret)}` });
  }

  function download(res: ServerResponse, url: URL, rest: string) {
    const split = splitObjectPath(rest);
    const key = split && parseKey(split.bucket, split.name);
    if (!key || typeof key === 'string') throw fail(400, 'InvalidKey', 'Invalid key');
    const why = checkSignedToken(url.searchParams.get('token') ?? '', key, secret);
    if (why) throw fail(400, 'InvalidJWT', why);
    const file = fileOf(files, key);
    if (!file || !existsSync(file)) throw fail(404, 'not_found', 'Object not found');
    res.writeHead(200, { 'Content-Type': extname(file) === '.pdf' ? 'application/pdf' : 'application/octet-stream',
      'Content-Length': String(statSync(file).size) });
    createReadStream(file).pipe(res);
  }

  const handle = async (req: IncomingMessage, res: ServerResponse) => {
    for (const [k, v] of Object.entries(corsHeaders(config, req))) res.setHeader(k, v);
    const url = new URL(req.url ?? '/', 'http://crm.invalid');
    const p = url.pathname;
    try {
      if (req.method === 'OPTIONS') { res.writeHead(204); return void res.end(); }
      if (p === '/health') return sendJson(res, 200, { ok: true });
      if (req.method === 'GET' && p === '/sign-in') {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        return void res.end(signInPage);
      }
      if (!(req.method === 'GET' && p.startsWith('/storage/v1/object/sign/')) && req.headers.apikey !== anon) {
        throw fail(401, 'PGRST301', 'Invalid API key');
      }
      if (req.method === 'POST' && p === '/auth/v1/token') return await signIn(req, res, url);
      if (req.method === 'POST' && p.startsWith('/rest/v1/rpc/')) return await rpc(req, res, p.slice('/rest/v1/rpc/'.length));
      if (req.method === 'GET' && p.startsWith('/rest/v1/')) return await read(req, res, url, p.slice('/rest/v1/'.length));
      if (req.method === 'POST' && p.startsWith('/storage/v1/object/sign/')) return await sign(req, res, p.slice('/storage/v1/object/sign/'.length));
      if (req.method === 'GET' && p.startsWith('/storage/v1/object/sign/')) return download(res, url, p.slice('/storage/v1/object/sign/'.length));
      sendJson(res, 404, { message: 'no route matched with those values' });
    } catch (err) {
      if (err instanceof HttpError) return sendJson(res, err.status, err.body);
      const e = err as { code?: string; message?: string };
      if (typeof e.code === 'string') {
        const status = e.code === '42501' ? 403 : e.code.startsWith('22') ? 400 : 500;
        return sendJson(res, status, { code: e.code, message: e.message, details: null, hint: null });
      }
      console.error(`crm ${req.method} ${p}:`, err);
      sendJson(res, 500, { code: 'PGRST000', message: 'internal error', details: null, hint: null });
    }
  };
  const server: Server = tls ? createHttpsServer(tls, handle) : createServer(handle);
  await new Promise<void>((resolve, reject) => { server.once('error', reject); server.listen(port, config.gateway_host, () => resolve()); });
  return {
    server, pool,
    async close() {
      await new Promise<void>((r) => { server.close(() => r()); server.closeAllConnections(); });
      await pool.end();
    },
  };
}
