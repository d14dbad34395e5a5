// The back end tried as an outsider would: signed-in people of another space, a guest and
// brand-new accounts, through the real client and raw HTTP. Each attack must be refused.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import pg from 'pg';
import type { SupabaseClient } from '@supabase/supabase-js';
import { loadConfig } from '../src/config.ts';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

const runner = '30000000-0000-4000-8000-000000000001';
const runtime = '31000000-0000-4000-8000-000000000001';
const photo = '50000000-0000-4000-8000-000000000002';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
before(async () => {
  b = await startBackend('vell_test_outsiders', { env: {
    VELL_AUTH_CODE_ATTEMPTS: '3', VELL_AUTH_ADDRESS_ATTEMPTS_PER_HOUR: '5', VELL_AUTH_CLIENT_ATTEMPTS_PER_MINUTE: '9',
    VELL_AUTH_REFRESH_REUSE_SECONDS: '0' } });
  for (const who of ['owner', 'admin', 'member', 'guest', 'outsider'] as Who[]) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

// The outsider owns the space "Elsewhere": rows there are theirs to write.
const mine = (table: string, row: Record<string, unknown>) =>
  as.outsider!.from(table).insert(row).select('id').single().then((r) => {
    assert.equal(r.error, null, `${table}: ${r.error?.message}`);
    return r.data!.id as string;
  });

describe('rules that guard a new row guard a changed one', () => {
  test('a row of one\'s own space cannot be changed to name another space\'s rows', async () => {
    const message = await mine('messages', { conversation_id: ids.elsewhereHome, sender_kind: 'human', sender_id: ids.outsider, kind: 'text', body: 'mine' });
    const grant = await mine('agent_grants', { agent_id: ids.zed, kind: 'connector', target: 'notion', granted_by: ids.outsider });
    const watch = await mine('agent_watches', { family_id: ids.elsewhere, agent_id: ids.zed, conversation_id: ids.elsewhereHome, what: 'w' });
    const rt = await mine('runtimes', { family_id: ids.elsewhere, name: 'Mine', kind: 'openai' });
    // [table, id, change]: each must be refused with the row-level code.
    const attacks: [string, string, Record<string, unknown>][] = [
      ['messages', message, { attachment_ids: [ids.voice] }],
      ['messages', message, { kind: 'card', card: { kind: 'artifact', attachment_id: photo } }],
      ['messages', message, { card: { kind: 'artifact', poster_attachment_id: photo } }],
      ['messages', message, { reply_to: ids.privateWord }],
      ['messages', message, { runtime_id: runtime }],
      ['agent_grants', grant, { kind: 'tag', target: ids.invoices }],
      ['agent_watches', watch, { conversation_id: ids.home }],
      ['agent_watches', watch, { agent_id: ids.ada }],
      ['agent_watches', watch, { card_message_id: ids.accessCard }],
      ['runtimes', rt, { runner_id: runner }],
      ['agents', ids.zed, { runtime_id: runtime }],
      ['conversations', ids.elsewhereHome, { runtime_id: runtime }],
      ['conversations', ids.elsewhereHome, { runner_id: runner }],
    ];
    for (const [table, id, change] of attacks) {
      const r = await as.outsider!.from(table).update(change).eq('id', id).select('id');
      assert.equal(r.error?.code, '42501', `${table} ${JSON.stringify(change)}: ${r.error?.message ?? 'accepted'}`);
    }
    // Nothing of the other space came back, and the watch is still the outsider's to stop.
    assert.deepEqual((await as.outsider!.from('attachments').select('id').in('id', [ids.voice, photo])).data, []);
    const signed = await as.outsider!.storage.from('attachments').createSignedUrl(`${ids.owner}/5a000000-0000-4000-8000-000000000001.webm`, 60);
    assert.ok(signed.error);
    assert.equal((await as.owner!.from('agent_watches').select('id').eq('id', watch)).data!.length, 0);
    assert.equal((await as.outsider!.from('agent_watches').update({ active: false }).eq('id', watch).select('id')).data!.length, 1);
  });

  test('the same references are refused on insert', async () => {
    const attacks: [string, Record<string, unknown>][] = [
      ['messages', { conversation_id: ids.elsewhereHome, sender_id: ids.outsider, body: 'x', runner_id: runner }],
      ['messages', { conversation_id: ids.elsewhereHome, sender_id: ids.outsider, kind: 'card', card: { attachment_id: 'not-an-id' } }],
      ['agent_watches', { family_id: ids.elsewhere, agent_id: ids.zed, what: 'w', card_message_id: ids.accessCard }],
      ['agent_grants', { agent_id: ids.zed, kind: 'tag', target: 'not-a-tag', granted_by: ids.outsider }],
      ['runtimes', { family_id: ids.elsewhere, name: 'x', kind: 'local_runner', runner_id: runner }],
      ['agents', { family_id: ids.elsewhere, first_name: 'Y', handle: 'y', runtime_id: runtime }],
      ['conversations', { family_id: ids.elsewhere, kind: 'group', created_by: ids.outsider, runtime_id: runtime }],
      ['studio_takes', { session_id: 's', family_id: ids.elsewhere, account_id: ids.outsider, attachment_id: photo }],
      ['devices', { id: 'outsider-device', account_id: ids.outsider, runner_id: runner }],
    ];
    for (const [table, row] of attacks) {
      const r = await as.outsider!.from(table).insert(row);
      assert.equal(r.error?.code, '42501', `${table} ${JSON.stringify(row)}: ${r.error?.message ?? 'accepted'}`);
    }
  });

  test('an owner still moves and archives messages that name their space\'s attachments', async () => {
    const moved = await as.owner!.from('messages').update({ conversation_id: ids.projects }).eq('id', '60000000-0000-4000-8000-000000000003').select('id');
    assert.equal(moved.error, null);
    assert.equal(moved.data!.length, 1);
    assert.equal((await as.owner!.from('messages').update({ archived_at: new Date().toISOString() })
      .eq('id', '60000000-0000-4000-8000-000000000012').select('id')).data!.length, 1);
  });

  test('a space member\'s space, account and role are kept on update', async () => {
    const r = await as.owner!.from('family_members').update({ clearance: 'confidential', role: 'owner', family_id: ids.elsewhere })
      .eq('family_id', ids.space).eq('account_id', ids.member).select('family_id,role,clearance').single();
    assert.deepEqual(r.data, { family_id: ids.space, role: 'member', clearance: 'confidential' });
  });

  test('every update policy of the data API states what a changed row must satisfy', async () => {
    const config = loadConfig();
    const c = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_outsiders', user: 'postgres',
      password: config.secrets.db_superuser_password });
    await c.connect();
    const open = await c.query(`select c.relname || '.' || p.polname as policy from pg_policy p
      join pg_class c on c.oid = p.polrelid join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = 'public' and p.polcmd in ('w', '*') and p.polwithcheck is null`);
    await c.end();
    assert.deepEqual(open.rows.map((r) => r.policy), []);
  });
});

describe('what the server decides', () => {
  test('a new space is on the free plan whatever the client asks', async () => {
    const r = await as.guest!.from('families').insert({ owner_id: ids.guest, name: 'Mine', plan: 'enterprise' }).select('plan').single();
    assert.equal(r.error, null);
    assert.equal(r.data!.plan, 'free');
    const raised = await as.guest!.from('families').update({ plan: 'enterprise' }).eq('name', 'Mine').select('plan').single();
    assert.equal(raised.data!.plan, 'free');
  });

  test('a message\'s time is the server\'s', async () => {
    const r = await as.member!.from('messages').insert({ conversation_id: ids.projects, sender_kind: 'human', sender_id: ids.member,
      kind: 'text', body: 'from the future', created_at: '2099-01-01T00:00:00Z' }).select('created_at').single();
    assert.equal(r.error, null);
    assert.ok(Math.abs(Date.parse(r.data!.created_at) - Date.now()) < 60_000);
  });

  test('an administrator cannot join the owner\'s direct thread with a member, but manages groups', async () => {
    const self = await as.admin!.from('conversation_members').insert({ conversation_id: ids.memberDirect, member_kind: 'human', member_id: ids.admin });
    assert.equal(self.error?.code, '42501');
    assert.equal((await as.admin!.from('messages').select('id').eq('conversation_id', ids.memberDirect)).data!.length, 0);
    const group = await as.admin!.from('conversation_members').upsert({ conversation_id: ids.projects, member_kind: 'human', member_id: ids.guest },
      { onConflict: 'conversation_id,member_kind,member_id', ignoreDuplicates: true });
    assert.equal(group.error, null);
  });

  test('a move names its destination only to those who can see it', async () => {
    const { data: msg } = await as.guest!.from('messages').insert({ conversation_id: ids.projects, sender_kind: 'human',
      sender_id: ids.guest, kind: 'text', body: 'to the common thread' }).select('id').single();
    assert.equal((await as.owner!.from('messages').update({ conversation_id: ids.home }).eq('id', msg!.id)).error, null);
    const seen = (who: Who) => as[who]!.from('message_moves').select('from_conversation_id,to_conversation_id').eq('message_id', msg!.id);
    assert.deepEqual((await seen('guest')).data, [{ from_conversation_id: ids.projects, to_conversation_id: null }]);
    assert.deepEqual((await seen('member')).data, [{ from_conversation_id: ids.projects, to_conversation_id: ids.home }]);
    assert.deepEqual((await seen('outsider')).data, []);
  });

  test('the answering-agents preview never tells who sent a message the caller cannot read', async () => {
    const hidden = await b.admin().from('messages').insert({ conversation_id: ids.home, sender_kind: 'agent', sender_id: ids.bruno,
      kind: 'text', body: 'for the common thread only' }).select('id').single();
    const preview = (reply: string | null) => as.guest!.rpc('preview_answering_agents',
      { p_conversation_id: ids.projects, p_text: 'hello', p_reply_to: reply });
    const plain = await preview(null);
    assert.equal(plain.error, null);
    assert.deepEqual((await preview(hidden.data!.id)).data, plain.data);
    assert.notEqual(plain.data![0]?.rule, 'reply');
  });

  test('a deleted account\'s token stops at once', async () => {
    const gone = await b.signIn('leaving@vell.test');
    const token = (await gone.auth.getSession()).data.session!.access_token;
    assert.equal((await gone.rpc('delete_my_account')).error, null);
    const r = await fetch(`${b.url}/rest/v1/accounts?select=id`, { headers: { apikey: b.anon, Authorization: `Bearer ${token}` } });
    assert.equal(r.status, 401);
    assert.match((await r.json()).message, /no longer exists/);
  });
});

// Last in this file: the client limit then holds for a minute for every sign-in from here.
describe('sign-in against guessing and stolen tokens', () => {
  const verify = (email: string, token: string) => b.client().auth.verifyOtp({ email, token, type: 'email' });
  const codeFor = async (email: string) => {
    assert.equal((await b.client().auth.signInWithOtp({ email })).error, null);
    return (await b.outbox(email)).at(-1)!.code!;
  };
  const wrong = (code: string) => String((Number(code) + 1) % 1_000_000).padStart(6, '0');

  test('a code dies after a few wrong tries; then the address, then the client, must wait', async () => {
    // Three wrong tries kill the code: the right one is refused as the wrong ones were.
    let code = await codeFor('target@vell.test');
    for (let i = 0; i < 3; i++) assert.equal((await verify('target@vell.test', wrong(code))).error?.code, 'otp_expired');
    assert.equal((await verify('target@vell.test', code)).error?.code, 'otp_expired');
    // A fresh code does not reset the address (four wrong tries so far): one more and it
    // waits, right code or not.
    code = await codeFor('target@vell.test');
    for (let i = 0; i < 1; i++) assert.equal((await verify('target@vell.test', wrong(code))).error?.code, 'otp_expired');
    const held = await verify('target@vell.test', code);
    assert.equal(held.error?.status, 429);
    assert.match(held.error!.message, /For security purposes, you can only request this after \d+ seconds/);
    // Guesses spread over addresses meet the client's limit (nine wrong tries a minute here).
    const other = await codeFor('second@vell.test');
    for (let i = 0; i < 4; i++) assert.equal((await verify('second@vell.test', wrong(other))).error?.code, 'otp_expired');
    assert.equal((await verify('second@vell.test', other)).error?.status, 429);
  });

  test('a reused refresh token ends its whole session', async () => {
    const refresh = (token: string) => fetch(`${b.url}/auth/v1/token?grant_type=refresh_token`, { method: 'POST',
      headers: { apikey: b.anon, 'Content-Type': 'application/json' }, body: JSON.stringify({ refresh_token: token }) });
    const first = (await as.member!.auth.getSession()).data.session!.refresh_token;
    const rotated = await refresh(first);
    assert.equal(rotated.status, 200);
    const second = (await rotated.json()).refresh_token as string;
    await new Promise((r) => setTimeout(r, 1100));
    const reuse = await refresh(first);
    assert.equal(reuse.status, 400);
    assert.match((await reuse.json()).msg, /Already Used/);
    const after = await refresh(second);
    assert.equal(after.status, 400);
    assert.match((await after.json()).msg, /Not Found/);
  });
});
