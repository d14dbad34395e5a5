// HS256 tokens: the access tokens of sign-in and the public (anon) and service keys.
import { createHmac, timingSafeEqual } from 'node:crypto';

export type Claims = Record<string, unknown> & { role?: string; sub?: string; exp?: number };

const b64 = (data: string | Buffer) => Buffer.from(data).toString('base64url');

export function signJwt(claims: Claims, secret: string): string {
  const head = b64(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const body = b64(JSON.stringify(claims));
  const sig = createHmac('sha256', secret).update(`${head}.${body}`).digest('base64url');
  return `${head}.${body}.${sig}`;
}

export type Verified = { ok: true; claims: Claims } | { ok: false; expired: boolean; reason: string };

export function verifyJwt(token: string, secret: string, now = Date.now() / 1000): Verified {
  const parts = token.split('.');
  if (parts.length !== 3) return { ok: false, expired: false, reason: 'JWT is not three parts' };
  const [head, body, sig] = parts;
  let header: { alg?: string };
  let claims: Claims;
  try {
    header = JSON.parse(Buffer.from(head, 'base64url').toString('utf8'));
    claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8'));
  } catch {
    return { ok: false, expired: false, reason: 'JWT is not valid JSON' };
  }
  if (header.alg !== 'HS256') return { ok: false, expired: false, reason: 'JWT algorithm is not HS256' };
  const want = createHmac('sha256', secret).update(`${head}.${body}`).digest();
  const got = Buffer.from(sig, 'base64url');
  if (got.length !== want.length || !timingSafeEqual(got, want)) {
    return { ok: false, expired: false, reason: 'JWT signature does not match' };
  }
  if (typeof claims !== 'object' || claims === null) return { ok: false, expired: false, reason: 'JWT claims are not an object' };
  if (typeof claims.exp === 'number' && claims.exp <= now) return { ok: false, expired: true, reason: 'JWT expired' };
  return { ok: true, claims };
}

// The public and service keys never expire; they change when the secret does.
export function projectKeys(secret: string): { anon: string; service: string } {
  const iat = 1766361600; // fixed so the keys stay the same for one secret
  const exp = iat + 10 * 365 * 24 * 3600;
  return {
    anon: signJwt({ iss: 'vell', ref: 'local', role: 'anon', iat, exp }, secret),
    service: signJwt({ iss: 'vell', ref: 'local', role: 'service_role', iat, exp }, secret),
  };
}
