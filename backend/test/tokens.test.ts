import assert from 'node:assert/strict';
import { test } from 'node:test';
import type { Context } from '../src/http.ts';
import { verifiedToken } from '../src/http.ts';
import { signJwt } from '../src/jwt.ts';

const secret = 'a-secret-of-this-test';
const contextWith = (jwtSecret: string) => ({ config: { secrets: { jwt_secret: jwtSecret } } }) as unknown as Context;
const now = 1_800_000_000;
const person = { sub: '00000000-0000-4000-8000-000000000001', role: 'authenticated', exp: now + 60 };
const token = signJwt(person, secret);
const [head, body] = token.split('.');
const otherSecret = signJwt(person, 'another-secret');

// Each case: the tokens checked in turn by one gateway, each with its time, and what the last gives.
const cases: { name: string; checks: [string, number][]; ok: boolean; expired?: boolean }[] = [
  { name: 'a good token, once', checks: [[token, now]], ok: true },
  { name: 'a good token, again', checks: [[token, now], [token, now + 1]], ok: true },
  { name: 'a token checked before, once it has expired', checks: [[token, now], [token, now + 60]], ok: false, expired: true },
  { name: 'an expired token, never checked before', checks: [[token, now + 61]], ok: false, expired: true },
  { name: 'its claims with another signature, after the good one', checks: [[token, now], [`${head}.${body}.${'A'.repeat(43)}`, now]], ok: false },
  { name: 'claims changed under the good signature', checks: [[token, now], [`${head}.${Buffer.from(JSON.stringify({ ...person, role: 'service_role' })).toString('base64url')}.${token.split('.')[2]}`, now]], ok: false },
  { name: 'signed with another secret, after the good one', checks: [[token, now], [otherSecret, now]], ok: false },
];

test('a token\'s signature is checked once per gateway, its expiry at every use', () => {
  for (const c of cases) {
    const ctx = contextWith(secret);
    let last = verifiedToken(ctx, c.checks[0][0], c.checks[0][1]);
    for (const [t, at] of c.checks.slice(1)) last = verifiedToken(ctx, t, at);
    assert.equal(last.ok, c.ok, c.name);
    if (last.ok) assert.deepEqual(last.claims, person, c.name);
    else assert.equal(last.expired, !!c.expired, c.name);
  }
});

test('a gateway with another secret does not take a token another gateway checked', () => {
  assert.equal(verifiedToken(contextWith(secret), token, now).ok, true);
  assert.equal(verifiedToken(contextWith('another-secret'), token, now).ok, false);
});

test('the remembered tokens are bounded, and a token let go is checked again', () => {
  const ctx = contextWith(secret);
  for (let i = 0; i < 10_050; i++) assert.equal(verifiedToken(ctx, signJwt({ ...person, n: i }, secret), now).ok, true);
  assert.equal(verifiedToken(ctx, signJwt({ ...person, n: 0 }, secret), now).ok, true);
  assert.equal(verifiedToken(ctx, `${signJwt({ ...person, n: 1 }, secret).slice(0, -2)}AA`, now).ok, false);
});

test('claims handed out cannot be changed for the next request', () => {
  const ctx = contextWith(secret);
  const first = verifiedToken(ctx, token, now);
  assert.ok(first.ok);
  assert.throws(() => { (first.claims as Record<string, unknown>).role = 'service_role'; });
  const again = verifiedToken(ctx, token, now);
  assert.ok(again.ok && again.claims.role === 'authenticated');
});
