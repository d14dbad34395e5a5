// Small helpers shared by the gateway's modules: bodies, JSON answers, CORS, callers.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type pg from 'pg';
import type { Config } from './config.ts';
import { isRole, type Role } from './db.ts';
import { verifyJwt, type Claims, type Verified } from './jwt.ts';

export interface Context {
  config: Config;
  pool: pg.Pool;
  keys: { anon: string; service: string };
}

export interface Caller {
  role: Role;
  claims: Claims;
  token: string;
}

export class HttpError extends Error {
  constructor(readonly status: number, readonly body: Record<string, unknown>, readonly headers: Record<string, string> = {}) {
    super(String(body.message ?? body.msg ?? status));
  }
}

// Set once from the settings when the gateway starts.
export const bodyLimits = { maxBytes: 8 * 1024 * 1024, maxDepth: 64 };

// The rest of a refused body is read and dropped (for a few seconds at most), so that the
// client, still sending, gets to read the refusal instead of a broken connection.
export function discardRest(req: IncomingMessage, ms = 5000): Promise<void> {
  return new Promise((resolve) => {
    if (req.readableEnded) return resolve();
    const timer = setTimeout(() => { req.destroy(); resolve(); }, ms);
    const done = () => { clearTimeout(timer); resolve(); };
    req.on('end', done);
    req.on('error', done);
    req.resume();
  });
}

export async function readBody(req: IncomingMessage): Promise<Buffer> {
  const declared = Number(req.headers['content-length'] ?? 0);
  if (declared > bodyLimits.maxBytes) {
    await discardRest(req);
    throw tooLarge();
  }
  return new Promise<Buffer>((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    const onData = (chunk: Buffer) => {
      size += chunk.length;
      if (size <= bodyLimits.maxBytes) return void chunks.push(chunk);
      req.off('data', onData);
      chunks.length = 0;
      discardRest(req).then(() => reject(tooLarge()));
    };
    req.on('data', onData);
    req.on('end', () => { if (size <= bodyLimits.maxBytes) resolve(Buffer.concat(chunks)); });
    req.on('error', reject);
  });
}

const tooLarge = () => new HttpError(413, { code: 'PGRST413', message: `Request body is larger than ${bodyLimits.maxBytes} bytes` },
  { Connection: 'close' });

// How deeply arrays and objects nest in a JSON text, counted outside strings.
export function jsonDepth(text: string): number {
  let depth = 0, max = 0, quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    if (quoted) {
      if (ch === 92) i++; // backslash: skip the escaped character
      else if (ch === 34) quoted = false;
    } else if (ch === 34) quoted = true;
    else if (ch === 91 || ch === 123) { if (++depth > max) max = depth; }
    else if (ch === 93 || ch === 125) depth--;
  }
  return max;
}

export async function readJson(req: IncomingMessage): Promise<unknown> {
  const raw = (await readBody(req)).toString('utf8');
  if (raw.trim() === '') return undefined;
  if (jsonDepth(raw) > bodyLimits.maxDepth) {
    throw new HttpError(400, { code: 'PGRST102', message: `JSON nests deeper than ${bodyLimits.maxDepth} levels`, details: null, hint: null });
  }
  try {
    return JSON.parse(raw);
  } catch (err) {
    throw new HttpError(400, { code: 'PGRST102', message: 'Empty or invalid json', details: (err as Error).message, hint: null });
  }
}

export function send(res: ServerResponse, status: number, body: string | null, headers: Record<string, string> = {}): void {
  if (res.headersSent) return;
  const h: Record<string, string> = { ...headers };
  if (body !== null && !h['Content-Type']) h['Content-Type'] = 'application/json; charset=utf-8';
  // Its length given, the answer goes out in one piece instead of chunked.
  if (body !== null && !h['Content-Length']) h['Content-Length'] = String(Buffer.byteLength(body));
  res.writeHead(status, h);
  res.end(body ?? undefined);
}

export function sendJson(res: ServerResponse, status: number, value: unknown, headers: Record<string, string> = {}): void {
  send(res, status, JSON.stringify(value), headers);
}

const originLists = new Map<string, string[]>();

function allowedOrigins(setting: string): string[] {
  let list = originLists.get(setting);
  if (!list) originLists.set(setting, list = setting.split(',').map((s) => s.trim()));
  return list;
}

export function corsHeaders(config: Config, req: IncomingMessage): Record<string, string> {
  const origin = req.headers.origin;
  const allowed = allowedOrigins(config.cors_origins);
  const allow = allowed.includes('*') ? '*' : origin && allowed.includes(origin) ? origin : allowed[0];
  return {
    'Access-Control-Allow-Origin': allow,
    'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS',
    'Access-Control-Allow-Headers':
      'authorization, apikey, x-client-info, content-type, prefer, accept, accept-profile, content-profile, x-upsert, ' +
      'cache-control, x-metadata, content-encoding, x-supabase-api-version, x-retry-count, range, traceparent, tracestate, baggage, x-region',
    'Access-Control-Expose-Headers': 'Content-Range, X-Supabase-Api-Version, Content-Type, Content-Length, ETag, Location',
    'Access-Control-Max-Age': '600',
    Vary: 'Origin',
  };
}

// What only a preflight's answer means; the other answers carry the rest of the CORS headers.
export const preflightHeaders: ReadonlySet<string> = new Set(['Access-Control-Allow-Methods', 'Access-Control-Allow-Headers', 'Access-Control-Max-Age']);

function bearer(req: IncomingMessage): string | undefined {
  const h = req.headers.authorization;
  if (!h) return undefined;
  const m = /^Bearer\s+(.+)$/i.exec(h);
  return m ? m[1].trim() : undefined;
}

// Tokens whose signature was checked, per gateway: a caller sends the same token with every
// request until it is refreshed, and checking it again each time is a fair part of a small
// request's cost. Only the signature is remembered; expiry is judged at every use.
const checkedTokens = new WeakMap<Context, Map<string, Claims>>();
const checkedTokensMax = 10_000;

export function verifiedToken(ctx: Context, token: string, now = Date.now() / 1000): Verified {
  let checked = checkedTokens.get(ctx);
  if (!checked) checkedTokens.set(ctx, checked = new Map());
  const claims = checked.get(token);
  if (claims) {
    if (typeof claims.exp === 'number' && claims.exp <= now) {
      checked.delete(token);
      return { ok: false, expired: true, reason: 'JWT expired' };
    }
    return { ok: true, claims };
  }
  const v = verifyJwt(token, ctx.config.secrets.jwt_secret, now);
  if (v.ok) {
    if (checked.size >= checkedTokensMax) checked.delete(checked.keys().next().value!);
    checked.set(token, Object.freeze(v.claims));
  }
  return v;
}

// The project key must be one of ours; the bearer token (the key itself before sign-in)
// names the role. A bad or expired token is refused, never downgraded to anon.
export function callerOf(ctx: Context, req: IncomingMessage, url: URL): Caller {
  const apikey = (req.headers.apikey as string | undefined) ?? url.searchParams.get('apikey') ?? undefined;
  const token = bearer(req) ?? apikey;
  if (apikey !== ctx.keys.anon && apikey !== ctx.keys.service && apikey !== undefined) {
    const check = verifyJwt(apikey, ctx.config.secrets.jwt_secret);
    if (!check.ok) throw new HttpError(401, { message: 'Invalid API key', hint: 'Double check your key' });
  }
  if (!token) throw new HttpError(401, { message: 'No API key found in request', hint: 'No `apikey` request header or url param was found.' });
  const v = verifiedToken(ctx, token);
  if (!v.ok) {
    throw new HttpError(401, { code: v.expired ? 'PGRST303' : 'PGRST301', message: v.reason, details: null, hint: null },
      { 'WWW-Authenticate': `Bearer error="invalid_token", error_description="${v.reason}"` });
  }
  const role = v.claims.role ?? 'anon';
  if (!isRole(role) || role === 'auth_admin') {
    throw new HttpError(401, { code: 'PGRST301', message: 'JWT role is not a role of this back end', details: null, hint: null });
  }
  return { role, claims: v.claims, token };
}
