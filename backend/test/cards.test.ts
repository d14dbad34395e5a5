import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
let owner: SupabaseClient;
let member: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_cards');
  owner = await b.signIn('owner');
  member = await b.signIn('member');
});
after(async () => { await b?.stop(); });

const react = (who: SupabaseClient, me: string, message: string, emoji: string) =>
  who.from('reactions').insert({ message_id: message, member_kind: 'human', member_id: me, emoji });

async function card(message: string) {
  const { data } = await b.admin().from('messages').select('card, dispatch_status').eq('id', message).single();
  return data!;
}

// An agent card posted as the agents post them: the reply of a job.
async function agentCard(body: string, c: Record<string, unknown>): Promise<string> {
  const { data: asked } = await owner.from('messages').insert({ conversation_id: ids.adaDirect, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body }).select('id').single();
  const { data: job } = await b.admin().from('runner_jobs').select('id').eq('message_id', asked!.id).single();
  const { data: reply, error } = await b.admin().rpc('finish_agent_job', { p_job_id: job!.id, p_body: body, p_card: c });
  assert.equal(error, null, error?.message);
  return reply as string;
}

describe('a 👍 or 👎 on an agent\'s card is its answer', () => {
  test('a 👍 on a proposal answers it and gives its agent a confirm job; finishing it marks it done', async () => {
    assert.equal((await react(owner, ids.owner, ids.proposal, '👍')).error, null);
    const after = await card(ids.proposal);
    assert.equal(after.card.answer, 'confirmed');
    assert.equal(after.dispatch_status, 'pending');
    const { data: jobs } = await owner.from('runner_jobs').select('id,agent_id,kind,status').eq('message_id', ids.proposal);
    assert.deepEqual(jobs!.map((j) => [j.agent_id, j.kind, j.status]), [[ids.ada, 'confirm', 'pending']]);
    // A second 👍 (another person's) changes nothing more.
    await react(member, ids.member, ids.proposal, '👍');
    assert.equal((await owner.from('runner_jobs').select('id').eq('message_id', ids.proposal)).data!.length, 1);
    const done = await b.admin().rpc('finish_agent_job', { p_job_id: jobs![0].id, p_body: 'The quote is ready.' });
    assert.equal(done.error, null);
    assert.equal((await card(ids.proposal)).dispatch_status, 'done');
  });

  test('a 👎 stops a proposal: its work not yet started is skipped', async () => {
    const m = await agentCard('Shall I send the demo?', { kind: 'artifact', title: 'Demo', url: 'https://example.com/d', action: 'Send it' });
    await react(owner, ids.owner, m, '👍');
    assert.equal((await react(owner, ids.owner, m, '👎')).error, null);
    const after = await card(m);
    assert.deepEqual([after.card.answer, after.dispatch_status], ['stopped', 'skipped']);
    const { data: jobs } = await owner.from('runner_jobs').select('status').eq('message_id', m).eq('kind', 'confirm');
    assert.deepEqual(jobs, [{ status: 'skipped' }]);
  });

  test('a watch card: 👍 sets the watch, 👎 stops it', async () => {
    await react(owner, ids.owner, ids.watchCard, '👍');
    assert.equal((await card(ids.watchCard)).card.answer, 'watching');
    const { data: watches } = await owner.from('agent_watches').select('id,agent_id,conversation_id,what,every,active')
      .eq('card_message_id', ids.watchCard);
    assert.deepEqual(watches!.map((w) => [w.agent_id, w.conversation_id, w.what, w.every, w.active]),
      [[ids.bruno, ids.sales, 'Check whether Jane answered the quote', '1 day', true]]);
    await owner.from('reactions').delete().match({ message_id: ids.watchCard, member_kind: 'human', member_id: ids.owner, emoji: '👍' });
    await react(owner, ids.owner, ids.watchCard, '👎');
    assert.equal((await card(ids.watchCard)).card.answer, undefined);
    assert.deepEqual((await owner.from('agent_watches').select('active').eq('card_message_id', ids.watchCard)).data, [{ active: false }]);
  });

  test('a watch without a usable time is answered "invalid"; one without a time watches from now', async () => {
    const bad = await agentCard('Shall I watch it?', { title: 'Watch', watch: { at: 'next tuesday-ish' } });
    await react(owner, ids.owner, bad, '👍');
    assert.equal((await card(bad)).card.answer, 'invalid');
    assert.deepEqual((await owner.from('agent_watches').select('id').eq('card_message_id', bad)).data, []);
    const now = await agentCard('Shall I watch the bank?', { title: 'Watch the bank', watch: {} });
    await react(owner, ids.owner, now, '👍');
    const { data } = await owner.from('agent_watches').select('next_at,what').eq('card_message_id', now).single();
    assert.ok(Date.now() - Date.parse(data!.next_at) < 60_000);
    assert.equal(data!.what, 'Watch the bank');
  });

  test('the owner\'s 👍 releases a reply draft to the person it is for', async () => {
    assert.deepEqual((await member.from('messages').select('id').eq('id', ids.heldDraft)).data, []);
    assert.equal((await react(member, ids.member, ids.heldDraft, '👍')).error?.code, '42501');
    await react(owner, ids.owner, ids.heldDraft, '👍');
    const draft = (await card(ids.heldDraft)).card;
    assert.equal(draft.answer, 'sent');
    const { data: sent } = await member.from('messages').select('sender_kind,sender_id,kind,body,reply_to')
      .eq('id', draft.released_message_id).single();
    assert.deepEqual(sent, { sender_kind: 'agent', sender_id: ids.bruno, kind: 'text',
      body: 'Here is the price list: the chairs are 350 € each, 12 for 3,900 €.', reply_to: '60000000-0000-4000-8000-000000000021' });
    await owner.from('reactions').delete().match({ message_id: ids.heldDraft, member_kind: 'human', member_id: ids.owner, emoji: '👍' });
    await react(owner, ids.owner, ids.heldDraft, '👍');
    assert.equal((await member.from('messages').select('id').eq('conversation_id', ids.sales).eq('body', sent!.body)).data!.length, 1);
  });

  test('an access card is answered by its buttons only; other emoji and people\'s own messages do nothing', async () => {
    await react(owner, ids.owner, ids.accessCard, '👍');
    assert.equal((await card(ids.accessCard)).card.answer, undefined);
    await react(owner, ids.owner, ids.pageCard, '❤️');
    assert.equal((await card(ids.pageCard)).card.answer, undefined);
    await react(owner, ids.owner, ids.pageCard, '👍');
    assert.equal((await card(ids.pageCard)).card.answer, 'confirmed');
  });
});
