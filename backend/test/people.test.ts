import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { ids, startBackend, type Backend } from './harness.ts';

const database = 'vell_test_people';
let b: Backend;
let owner: SupabaseClient;
let admin: SupabaseClient;
before(async () => {
  b = await startBackend(database);
  owner = await b.signIn('owner');
  admin = await b.signIn('admin');
});
after(async () => { await b?.stop(); });

async function ok<T>(q: PromiseLike<{ data: T; error: { message: string } | null }>): Promise<T> {
  const { data, error } = await q;
  assert.equal(error, null, error?.message);
  return data;
}

// An invitation made as the invite function makes it, accepted by the invited person.
async function join(email: string): Promise<string> {
  const token = `token-${email}`;
  const config = loadConfig();
  const c = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'postgres', password: config.secrets.db_superuser_password });
  await c.connect();
  await c.query(`select set_config('request.jwt.claims', $1, false)`, [JSON.stringify({ sub: ids.owner, role: 'authenticated' })]);
  await c.query('select app.create_family_invitation($1, $2, true, null, $3)',
    [ids.space, email, createHash('sha256').update(token).digest('hex')]);
  await c.end();
  const person = await b.signIn(email);
  await ok(person.rpc('accept_family_invitation', { p_token: token }));
  return (await person.auth.getUser()).data.user!.id;
}

describe('agents', () => {
  test('keywords are a list in every answer and write', async () => {
    const made = await ok(admin.from('agents').insert({ family_id: ids.space, handle: 'kim', first_name: 'Kim', keywords: ['quotes', 'chairs'] })
      .select().single());
    assert.deepEqual(made!.keywords, ['quotes', 'chairs']);
    const saved = await ok(admin.from('agents').update({ ...made, keywords: ['tables'] }).eq('id', made!.id).select().single());
    assert.deepEqual(saved!.keywords, ['tables']);
    const none = await ok(admin.from('agents').update({ keywords: null }).eq('id', made!.id).select('keywords').single());
    assert.deepEqual(none!.keywords, []);
    const read = await ok(owner.from('agents').select('*').eq('family_id', ids.space).order('first_name'));
    assert.deepEqual(read!.find((a) => a.id === ids.ada)!.keywords, ['invoices', 'bank']);
    assert.equal((await admin.from('agents').update({ keywords: 'tables, chairs' }).eq('id', made!.id)).error?.code, '22P02');
  });
});

describe('arrival settings', () => {
  test('a newcomer starts with the arrival settings of the moment, and keeps its reply mode when they change', async () => {
    await ok(owner.from('families').update({ arrival_reply_mode: 'draft', arrival_agent_powers: 'team', arrival_clearance: 'confidential' })
      .eq('id', ids.space).select('id'));
    const newcomer = await join('arriving@vell.test');
    const row = await ok(owner.from('family_members').select('account_id, agent_powers, clearance').eq('family_id', ids.space)
      .eq('account_id', newcomer).single());
    assert.deepEqual(row, { account_id: newcomer, agent_powers: 'team', clearance: 'confidential' });
    await ok(owner.from('families').update({ arrival_reply_mode: 'silent' }).eq('id', ids.space).select('id'));
    const modes = await ok(owner.rpc('space_reply_modes', { p_family_id: ids.space }));
    const of = (account: string, agent: string) =>
      (modes as { account_id: string; agent_id: string; mode: string }[]).find((m) => m.account_id === account && m.agent_id === agent)?.mode;
    assert.equal(of(newcomer, ids.ada), 'draft');
    assert.equal(of(ids.member, ids.ada), 'direct');
    await ok(owner.rpc('set_agent_reply_mode', { p_agent_id: ids.ada, p_account_id: newcomer, p_mode: 'direct' }));
    const chosen = await ok(owner.rpc('space_reply_modes', { p_family_id: ids.space }));
    assert.equal((chosen as { account_id: string; agent_id: string; mode: string }[])
      .find((m) => m.account_id === newcomer && m.agent_id === ids.ada)!.mode, 'direct');
  });
});

describe('the week', () => {
  test('per person and agent: the answers said, the messages answered, the drafts held', async () => {
    const week = await ok(owner.rpc('space_week', { p_family_id: ids.space }));
    const rows = (week as { account_id: string; agent_id: string; said: number; answered: number; held: number; last_at: string }[])
      .filter((r) => r.account_id === ids.member)
      .map((r) => [r.agent_id, r.said, r.answered, r.held]);
    assert.deepEqual(rows.sort(), [[ids.ada, 1, 1, 0], [ids.bruno, 0, 0, 1]].sort());
    assert.ok((week as { account_id: string }[]).every((r) => r.account_id !== ids.owner));
    assert.equal((await admin.rpc('space_week', { p_family_id: ids.space })).error?.code, '42501');
  });
});

describe('reply modes at work', () => {
  test('draft: the agent\'s answer is held for the owner, who releases it; silent: no answer at all', async () => {
    const member = await b.signIn('member');
    await ok(owner.rpc('set_agent_reply_mode', { p_agent_id: ids.ada, p_account_id: ids.member, p_mode: 'draft' }));
    await ok(owner.rpc('set_agent_reply_mode', { p_agent_id: ids.bruno, p_account_id: ids.member, p_mode: 'silent' }));
    const ask = async (body: string) => (await ok(member.from('messages').insert({ conversation_id: ids.sales,
      sender_kind: 'human', sender_id: ids.member, kind: 'text', body }).select('id').single()))!.id as string;
    const preview = await ok(member.rpc('preview_answering_agents', { p_conversation_id: ids.sales, p_text: '@ada @bruno hello', p_reply_to: null }));
    assert.deepEqual((preview as { agent_id: string }[]).map((r) => r.agent_id), [ids.ada]);
    const asked = await ask('@ada @bruno what is the price of a chair?');
    const jobs = await ok(b.admin().from('runner_jobs').select('id,agent_id').eq('message_id', asked));
    assert.deepEqual(jobs!.map((j) => j.agent_id), [ids.ada]);
    const reply = await ok(b.admin().rpc('finish_agent_job', { p_job_id: jobs![0].id, p_body: '350 € each.' }));
    assert.deepEqual(await ok(member.from('messages').select('id').eq('id', reply)), []);
    const held = await ok(owner.from('messages').select('kind,card,body').eq('id', reply).single());
    assert.deepEqual(held, { kind: 'card', card: { kind: 'reply_draft', for: ids.member }, body: '350 € each.' });
    await ok(owner.from('reactions').insert({ message_id: reply, member_kind: 'human', member_id: ids.owner, emoji: '👍' }));
    const released = await ok(member.from('messages').select('kind,body,sender_id').eq('reply_to', asked));
    assert.deepEqual(released, [{ kind: 'text', body: '350 € each.', sender_id: ids.ada }]);
    const silentOnly = await ask('@bruno are you there?');
    assert.deepEqual(await ok(b.admin().from('runner_jobs').select('id').eq('message_id', silentOnly)), []);
    assert.equal((await ok(member.from('messages').select('dispatch_status').eq('id', silentOnly).single()))!.dispatch_status, 'skipped');
  });
});
