// Signed object addresses: a token naming one object and an expiry. Its role claim is no
// role of the back end, so the token can never stand in for a sign-in at another service.
import { signJwt, verifyJwt } from '../jwt.ts';
import type { ObjectKey } from './keys.ts';

const signedRole = 'signed_object';

export function signObject(key: ObjectKey, expiresIn: number, secret: string, now = Math.floor(Date.now() / 1000)): string {
  return signJwt({ url: `${key.bucket}/${key.name}`, role: signedRole, iat: now, exp: now + expiresIn }, secret);
}

export function checkSignedToken(token: string, key: ObjectKey, secret: string): string | null {
  const v = verifyJwt(token, secret);
  if (!v.ok) return v.expired ? 'jwt expired' : 'invalid signature';
  if (v.claims.role !== signedRole || v.claims.url !== `${key.bucket}/${key.name}`) return 'the token is for another object';
  return null;
}
