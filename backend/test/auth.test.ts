import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
before(async () => { b = await startBackend('vell_test_auth', { env: { VELL_AUTH_TOKEN_LIFE_SECONDS: '60' } }); });
after(async () => { await b?.stop(); });

describe('sign-in with one-time codes', () => {
  test('the settings probe offers e-mail and phone', async () => {
    const r = await fetch(`${b.url}/auth/v1/settings`, { headers: { apikey: b.anon } });
    const body = await r.json();
    assert.equal(body.external.email, true);
    assert.equal(body.external.phone, true);
  });

  test('an e-mail code creates the account and signs in', async () => {
    const client = await b.signIn('new.person@vell.test');
    const { data } = await client.auth.getUser();
    assert.equal(data.user?.email, 'new.person@vell.test');
    const { data: session } = await client.auth.getSession();
    const [, payload] = session.session!.access_token.split('.');
    const claims = JSON.parse(Buffer.from(payload, 'base64url').toString());
    assert.equal(claims.role, 'authenticated');
    assert.equal(claims.sub, data.user?.id);
  });

  test('an unknown address with create_user false and an unknown phone are refused', async () => {
    const client = b.client();
    const mail = await client.auth.signInWithOtp({ email: 'nobody@vell.test', options: { shouldCreateUser: false } });
    assert.equal(mail.error?.code, 'otp_disabled');
    const phone = await client.auth.signInWithOtp({ phone: '+32470999999', options: { shouldCreateUser: false } });
    assert.equal(phone.error?.code, 'otp_disabled');
    assert.deepEqual(await b.outbox('nobody@vell.test'), []);
  });

  test('a known phone signs in by text message, answered without "+"', async () => {
    const client = b.client();
    assert.equal((await client.auth.signInWithOtp({ phone: '+32470000001', options: { shouldCreateUser: false } })).error, null);
    const code = (await b.outbox('32470000001')).at(-1)!.code!;
    const { data, error } = await client.auth.verifyOtp({ phone: '+32470000001', token: ` ${code} `, type: 'sms' });
    assert.equal(error, null);
    assert.equal(data.user?.id, ids.owner);
    assert.equal(data.user?.phone, '32470000001');
  });

  test('a second code makes the first one invalid, and a used code is spent', async () => {
    const client = b.client();
    await client.auth.signInWithOtp({ email: 'member@vell.test' });
    const first = (await b.outbox('member@vell.test')).at(-1)!.code!;
    await client.auth.signInWithOtp({ email: 'member@vell.test' });
    const second = (await b.outbox('member@vell.test')).at(-1)!.code!;
    if (first !== second) {
      const stale = await client.auth.verifyOtp({ email: 'member@vell.test', token: first, type: 'email' });
      assert.equal(stale.error?.code, 'otp_expired');
    }
    assert.equal((await client.auth.verifyOtp({ email: 'member@vell.test', token: second, type: 'email' })).error, null);
    const again = await b.client().auth.verifyOtp({ email: 'member@vell.test', token: second, type: 'email' });
    assert.equal(again.error?.code, 'otp_expired');
  });

  test('a phone change is confirmed with the code sent to the new number', async () => {
    const client = await b.signIn('admin');
    const { error } = await client.auth.updateUser({ phone: '+32 470 00 00 02' });
    assert.equal(error, null);
    const code = (await b.outbox('32470000002')).at(-1)!.code!;
    const verified = await client.auth.verifyOtp({ phone: '32470000002', token: code, type: 'phone_change' });
    assert.equal(verified.error, null);
    assert.equal(verified.data.user?.phone, '32470000002');
  });

  test('a short token life makes the client refresh, rotating the refresh token', async () => {
    const client = await b.signIn('guest');
    const before = (await client.auth.getSession()).data.session!;
    let refreshed = false;
    client.auth.onAuthStateChange((event) => { if (event === 'TOKEN_REFRESHED') refreshed = true; });
    // A token with less than the client's margin left is refreshed before the next request.
    const { error } = await client.from('accounts').select('id');
    assert.equal(error, null);
    const now = (await client.auth.getSession()).data.session!;
    assert.ok(refreshed);
    assert.notEqual(now.refresh_token, before.refresh_token);
    const reuse = await fetch(`${b.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST', headers: { apikey: b.anon, 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: 'not-a-token' }) });
    assert.equal((await reuse.json()).code, 'refresh_token_not_found');
  });

  test('a local sign-out leaves another session of the same person working', async () => {
    const page = await b.signIn('owner');
    const pairing = await b.signIn('owner');
    const pairingToken = (await pairing.auth.getSession()).data.session!.refresh_token;
    const pageToken = (await page.auth.getSession()).data.session!.refresh_token;
    assert.equal((await page.auth.signOut({ scope: 'local' })).error, null);
    const refresh = (token: string) => fetch(`${b.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST', headers: { apikey: b.anon, 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: token }) });
    assert.equal((await refresh(pageToken)).status, 400);
    const ok = await refresh(pairingToken);
    assert.equal(ok.status, 200);
    assert.equal((await ok.json()).user.id, ids.owner);
  });

  test('a forged or foreign token is refused, never taken as anonymous', async () => {
    const forged = b.anon.slice(0, -4) + 'AAAA';
    const r = await fetch(`${b.url}/rest/v1/plans`, { headers: { apikey: b.anon, Authorization: `Bearer ${forged}` } });
    assert.equal(r.status, 401);
    assert.equal((await r.json()).code, 'PGRST301');
    const outbox = await fetch(`${b.url}/auth/v1/outbox`, { headers: { apikey: b.anon } });
    assert.equal(outbox.status, 403);
  });
});
