// The relay's own way into the CRM: a password sign-in with the back end's CRM account, then
// procedure calls and table reads in the PostgREST manner, each limited to 8 seconds.
import type { Config } from '../config.ts';

type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any

export interface TamoClient {
  rpc(fn: string, schema: string | null, params: Record<string, unknown>): Promise<Json>;
  get(schema: string, table: string, query: string): Promise<Json>;
  sign(path: string, expiresIn: number): Promise<string | null>;
  download(url: string): Promise<Buffer>;
}

const limit = () => AbortSignal.timeout(8000);

async function json(r: Response, what: string): Promise<Json> {
  const text = await r.text();
  if (!r.ok) throw new Error(`tamo ${r.status} ${what}`);
  return JSON.parse(text);
}

export async function tamoSignIn(config: Config): Promise<TamoClient> {
  const base = config.crm_url.replace(/\/+$/, '');
  const apikey = config.crm_anon_key;
  if (!base || !apikey || !config.crm_email || !config.crm_password) throw new Error('the relay has no CRM account');
  const auth = await fetch(`${base}/auth/v1/token?grant_type=password`, {
    method: 'POST', headers: { apikey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: config.crm_email, password: config.crm_password }), signal: limit(),
  });
  if (!auth.ok) throw new Error(`tamo auth ${auth.status}`);
  const token = (await auth.json() as { access_token?: unknown }).access_token;
  if (typeof token !== 'string') throw new Error('no access token');
  const headers = { apikey, Authorization: `Bearer ${token}` };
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
