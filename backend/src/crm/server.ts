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

const page = (inner: string) => `<!doctype html><html lang="en"><meta charset="utf-8"><title>Tamo</title>
<body style="font-family:sans-serif;max-width:32rem;margin:4rem auto"><h1>Tamo</h1>${inner}</body></html>`;
const signInPage = page('<p>You are signed in to Tamo. You can go back to Vell.</p>');
const escapeHtml = (t: string) => t.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

// The form a service that acts for a person (the back end's relay) sends them to: they sign in
// here, and only a short-lived code goes back to that service, never the password.
const signInForm = (redirectTo: string, state: string, error = '') => page(`${error ? `<p role="alert">${escapeHtml(error)}</p>` : ''}
<form method="post" action="/sign-in"><input type="hidden" name="redirect_to" value="${escapeHtml(redirectTo)}">
<input type="hidden" name="state" value="${escapeHtml(state)}">
<p><label>E-mail <input name="email" type="email" autocomplete="username" required></label></p>
<p><label>Password <input name="password" type="password" autocomplete="current-password" required></label></p>
<p><button>Sign in and let Vell reach Tamo</button></p></form>`);

const codeLife = 120;
const refreshLife = 30 * 24 * 3600;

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

  async function userOf(email: string, password: string): Promise<{ id: string; email: string } | null> {
    const user = await runAs(pool, 'service_role', {}, (db) =>
      db.query<{ id: string; password_hash: string }>('select id, password_hash from crm_auth.users where email = $1', [email]));
    const row = user.rows[0];
    return row && passwordMatches(password, row.password_hash) ? { id: row.id, email } : null;
  }

  // Signed tokens of three kinds: access, a one-time sign-in code, and refresh.
  const token = (user: { id: string; email: string }, kind: 'access' | 'code' | 'refresh') => {
    const now = Math.floor(Date.now() / 1000);
    const life = { access: tokenLife, code: codeLife, refresh: refreshLife }[kind];
    return signJwt({ sub: user.id, email: user.email, role: kind === 'access' ? 'authenticated' : kind, aud: 'crm', iat: now, exp: now + life }, secret);
  };
  const session = (user: { id: string; email: string }) => ({ access_token: token(user, 'access'), token_type: 'bearer',
    expires_in: tokenLife, refresh_token: token(user, 'refresh'), user });

  async function signIn(req: IncomingMessage, res: ServerResponse, url: URL) {
    const grant = url.searchParams.get('grant_type');
    const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
    if (grant === 'password') {
      const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
      const user = await userOf(email, typeof body.password === 'string' ? body.password : '');
      if (!user) throw fail(400, 'invalid_credentials', 'Invalid login credentials');
      return sendJson(res, 200, session(user));
    }
    // A code from the sign-in form, or a refresh token, for a new session of the same person.
    const kinds: Record<string, [string, string]> = { authorization_code: ['code', 'code'], refresh_token: ['refresh_token', 'refresh'] };
    const [field, role] = kinds[grant ?? ''] ?? [];
    if (!field) throw fail(400, 'unsupported_grant_type', 'password, authorization_code or refresh_token');
    const v = typeof body[field] === 'string' ? verifyJwt(body[field] as string, secret) : null;
    if (!v?.ok || v.claims.role !== role || typeof v.claims.sub !== 'string') throw fail(400, 'invalid_grant', 'Invalid or expired grant');
    sendJson(res, 200, session({ id: v.claims.sub, email: String(v.claims.email ?? '') }));
  }

  // The sign-in page: the form, then back to the service that sent the person, with a code.
  async function signInPageFlow(req: IncomingMessage, res: ServerResponse, url: URL) {
    const html = (status: number, body: string) => { res.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' }); res.end(body); };
    if (req.method === 'GET') {
      const redirectTo = url.searchParams.get('redirect_to');
      return html(200, redirectTo ? signInForm(redirectTo, url.searchParams.get('state') ?? '') : signInPage);
    }
    const chunks: Buffer[] = [];
    for await (const c of req) { chunks.push(c as Buffer); if (chunks.length > 64) throw fail(413, 'PGRST413', 'too large'); }
    const form = new URLSearchParams(Buffer.concat(chunks).toString('utf8'));
    const redirectTo = form.get('redirect_to') ?? '';
    const state = form.get('state') ?? '';
    let back: URL;
    try {
      back = new URL(redirectTo);
      if (back.protocol !== 'https:' && back.protocol !== 'http:') throw new Error('scheme');
    } catch {
      return html(400, page('<p role="alert">This sign-in was not asked for by a service Tamo knows.</p>'));
    }
    const user = await userOf((form.get('email') ?? '').trim().toLowerCase(), form.get('password') ?? '');
    if (!user) return html(401, signInForm(redirectTo, state, 'Wrong e-mail or password.'));
    back.searchParams.set('code', token(user, 'code'));
    back.searchParams.set('state', state);
    res.writeHead(303, { Location: back.toString() });
    res.end();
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
      if ((req.method === 'GET' || req.method === 'POST') && p === '/sign-in') return await signInPageFlow(req, res, url);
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
