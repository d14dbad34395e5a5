// The relay's way into the CRM, as the person whose sign-in a space's relay holds: the CRM's
// sign-in code exchanged for a session, refreshed when it runs out, then procedure calls and
// table reads in the PostgREST manner, each limited to 8 seconds.
import type { Config } from '../config.ts';

type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any

export interface TamoClient {
  rpc(fn: string, schema: string | null, params: Record<string, unknown>): Promise<Json>;
  get(schema: string, table: string, query: string): Promise<Json>;
  sign(path: string, expiresIn: number): Promise<string | null>;
  download(url: string): Promise<Buffer>;
}

// A CRM session: what the relay keeps, sealed, for a space.
export interface TamoSession { access_token: string; refresh_token: string; expires_at: number }

const limit = () => AbortSignal.timeout(8000);

async function json(r: Response, what: string): Promise<Json> {
  const text = await r.text();
  if (!r.ok) throw new Error(`tamo ${r.status} ${what}`);
  return JSON.parse(text);
}

function crmOf(config: Config): { base: string; apikey: string } {
  const base = config.crm_url.replace(/\/+$/, '');
  if (!base || !config.crm_anon_key) throw new Error('the relay has no CRM account settings (crm_url, crm_anon_key)');
  return { base, apikey: config.crm_anon_key };
}

async function grant(config: Config, type: 'authorization_code' | 'refresh_token', body: Record<string, string>): Promise<TamoSession> {
  const { base, apikey } = crmOf(config);
  const r = await fetch(`${base}/auth/v1/token?grant_type=${type}`, {
    method: 'POST', headers: { apikey, 'Content-Type': 'application/json' }, body: JSON.stringify(body), signal: limit(),
  });
  if (!r.ok) throw new Error(`tamo sign-in ${r.status}`);
  const a = await r.json() as { access_token?: unknown; refresh_token?: unknown; expires_in?: unknown };
  if (typeof a.access_token !== 'string' || typeof a.refresh_token !== 'string') throw new Error('tamo sign-in gave no session');
  const life = typeof a.expires_in === 'number' ? a.expires_in : 3600;
  return { access_token: a.access_token, refresh_token: a.refresh_token, expires_at: Math.floor(Date.now() / 1000) + life };
}

export const tamoSessionFromCode = (config: Config, code: string) => grant(config, 'authorization_code', { code });

// A session close to its end is refreshed first; the caller keeps what comes back.
export async function freshSession(config: Config, s: TamoSession): Promise<TamoSession> {
  if (s.expires_at - 60 > Date.now() / 1000) return s;
  return grant(config, 'refresh_token', { refresh_token: s.refresh_token });
}

export function tamoClient(config: Config, session: TamoSession): TamoClient {
  const { base, apikey } = crmOf(config);
  const headers = { apikey, Authorization: `Bearer ${session.access_token}` };
  return {
    rpc: async (fn, schema, params) => json(await fetch(`${base}/rest/v1/rpc/${fn}`, {
      method: 'POST', body: JSON.stringify(params), signal: limit(),
      headers: { ...headers, 'Content-Type': 'application/json', ...(schema ? { 'Content-Profile': schema } : {}) },
    }), fn),
    get: async (schema, table, query) => json(await fetch(`${base}/rest/v1/${table}?${query}`, {
      headers: { ...headers, 'Accept-Profile': schema }, signal: limit(),
    }), table),
    sign: async (path, expiresIn) => {
      const r = await fetch(`${base}/storage/v1/object/sign/attachments/${path.replace(/^\/+/, '')}`, {
        method: 'POST', headers: { ...headers, 'Content-Type': 'application/json' },
        body: JSON.stringify({ expiresIn }), signal: limit(),
      });
      const answer = await r.json().catch(() => null) as { signedURL?: unknown } | null;
      return r.ok && typeof answer?.signedURL === 'string' ? `${base}/storage/v1${answer.signedURL}` : null;
    },
    download: async (url) => {
      const r = await fetch(url, { signal: limit() });
      if (!r.ok) throw new Error(`tamo ${r.status} file`);
      return Buffer.from(await r.arrayBuffer());
    },
  };
}
