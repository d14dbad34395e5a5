import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
let owner: SupabaseClient;
let member: SupabaseClient;
let guest: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_procedures');
  owner = await b.signIn('owner');
  member = await b.signIn('member');
  guest = await b.signIn('guest');
});
after(async () => { await b?.stop(); });

async function ok<T>(q: PromiseLike<{ data: T; error: { message: string } | null }>): Promise<T> {
  const { data, error } = await q;
  assert.equal(error, null, error?.message);
  return data;
}

describe('answers the page relies on', () => {
  test('family_people lists Person records, the owner first', async () => {
    const people = await ok(member.rpc('family_people', { p_family_id: ids.space }));
    assert.equal(people[0].account_id, ids.owner);
    assert.equal(people[0].is_owner, true);
    const guestRow = people.find((p: { account_id: string }) => p.account_id === ids.guest);
    assert.deepEqual([guestRow.email, guestRow.scope, guestRow.first_name], ['guest@vell.test', 'groups', 'Gus']);
  });

  test('open_person_thread: a test without p_create, then the thread made once', async () => {
    assert.equal(await ok(guest.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: ids.owner, p_create: false })), null);
    const made = await ok(guest.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: ids.owner }));
    assert.match(made, /^[0-9a-f-]{36}$/);
    assert.equal(await ok(guest.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: ids.owner })), made);
    const refused = await guest.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: ids.member, p_create: false });
    assert.ok(refused.error?.code);
  });

  test('unread counts fall to zero when a thread is marked read', async () => {
    const before = await ok(member.rpc('unread_counts'));
    assert.ok(before.find((r: { conversation_id: string }) => r.conversation_id === ids.home).unread > 0);
    await ok(member.rpc('mark_conversation_read', { p_conversation_id: ids.home }));
    const after = await ok(member.rpc('unread_counts'));
    assert.equal(after.find((r: { conversation_id: string }) => r.conversation_id === ids.home), undefined);
  });

  test('preview_answering_agents names the rule', async () => {
    const mention = await ok(owner.rpc('preview_answering_agents', { p_conversation_id: ids.home, p_text: 'hey @bruno and Ada', p_reply_to: null }));
    assert.deepEqual(mention.map((r: { agent_id: string }) => r.agent_id), [ids.bruno, ids.ada]);
    assert.equal(mention[0].rule, 'mention');
    const all = await ok(owner.rpc('preview_answering_agents', { p_conversation_id: ids.home, p_text: '@all ready?', p_reply_to: null }));
    assert.equal(all.length, 2);
    assert.equal(all[0].rule, 'all');
    // No name: the agent whose keywords the text writes ("planning" is Bruno's), else the first in order.
    const subject = await ok(owner.rpc('preview_answering_agents', { p_conversation_id: ids.home, p_text: 'Is the Planning done?', p_reply_to: null }));
    assert.deepEqual(subject.map((r: { agent_id: string; rule: string }) => [r.agent_id, r.rule]), [[ids.bruno, 'order']]);
    const none = await ok(owner.rpc('preview_answering_agents', { p_conversation_id: ids.home, p_text: 'Anyone there?', p_reply_to: null }));
    assert.deepEqual(none.map((r: { agent_id: string; rule: string }) => [r.agent_id, r.rule]), [[ids.ada, 'order']]);
  });

  // [text, the agents that answer it with their rule]
  const answered: [string, [string, string][]][] = [
    ['ADA, are you there?', [[ids.ada, 'mention']]],
    ['Ping @Bruno!', [[ids.bruno, 'mention']]],
    ['adamant about brunoise', [[ids.ada, 'order']]],
    ['everyone, ready? @ALL', [[ids.ada, 'all'], [ids.bruno, 'all']]],
    ['hey@all', [[ids.ada, 'order']]],
    ['', [[ids.ada, 'order']]],
    ['the bank statements', [[ids.ada, 'order']]],
    ['the week ahead', [[ids.bruno, 'order']]],
  ];
  for (const [text, expected] of answered) {
    test(`preview_answering_agents: "${text}"`, async () => {
      const rows = await ok(owner.rpc('preview_answering_agents', { p_conversation_id: ids.home, p_text: text, p_reply_to: null }));
      assert.deepEqual(rows.map((r: { agent_id: string; rule: string }) => [r.agent_id, r.rule]), expected);
    });
  }

  test('tags: list, create, thread and related tags, and the feed with its cursor', async () => {
    const tags = await ok(owner.rpc('list_tags', { p_family_id: ids.space, p_limit: 40 }));
    assert.equal(tags[0].id, ids.invoices);
    assert.equal(tags[0].message_count, 7);
    assert.equal('pinned' in tags[0], true);
    const made = await ok(owner.rpc('create_tag', { p_family_id: ids.space, p_name: 'Year End ' }));
    assert.equal(made.slug, 'year-end');
    assert.deepEqual((await ok(owner.rpc('related_tags', { p_tag_id: ids.bank, p_limit: 12 }))).map((t: { id: string }) => t.id), [ids.invoices]);
    assert.equal((await ok(owner.rpc('thread_tags', { p_conversation_id: ids.adaDirect, p_limit: 20 }))).length, 2);
    const page = await ok(owner.rpc('tag_feed', { p_family_id: ids.space, p_tag_ids: [ids.invoices], p_before: null, p_before_id: null, p_limit: 2 }));
    assert.equal(page.length, 2);
    const next = await ok(owner.rpc('tag_feed', { p_family_id: ids.space, p_tag_ids: [ids.invoices], p_before: page[1].created_at, p_before_id: page[1].id, p_limit: 50 }));
    assert.equal(next.length, 5);
    const cards = await ok(owner.rpc('tag_cards', { p_family_id: ids.space, p_tag_ids: [ids.bank], p_before: null, p_before_key: null, p_limit: 50 }));
    assert.equal(cards[0].key, 'tamo/contact/c0000000-0000-4000-8000-000000000001');
    const unknown = await owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: ids.bank, p_url: 'https://example.com/x' });
    assert.match(unknown.error!.message, /tag_object_unknown_address/);
  });

  test('space and agent records answer one object', async () => {
    const use = await ok(owner.rpc('space_plan_use', { p_family_id: ids.space }));
    assert.deepEqual([use.people, use.agents], [4, 2]);
    const footprint = await ok(owner.rpc('agent_footprint', { p_agent_id: ids.ada }));
    assert.deepEqual(Object.keys(footprint).sort(), ['direct_messages', 'kept_messages', 'memories', 'publication_key', 'watches']);
    assert.equal(footprint.direct_messages, 1);
    const thread = await ok(owner.rpc('conversation_footprint', { p_conversation_id: ids.home }));
    assert.deepEqual(thread, { messages: 11, attachments: 3 });
    assert.equal(await ok(owner.rpc('is_space_admin', { p_family_id: ids.space })), false);
    assert.equal(await ok((await b.signIn('admin')).rpc('is_space_admin', { p_family_id: ids.space })), true);
    assert.equal(await ok(owner.rpc('tamo_relay_status')), 'off');
  });

  test('an access request answered allows the agent and records the answer', async () => {
    await ok(owner.rpc('answer_access_request', { p_message_id: ids.accessCard, p_allow: true, p_scope: 'always' }));
    const card = await ok(owner.from('messages').select('card').eq('id', ids.accessCard).single());
    assert.equal(card!.card.answer, 'always');
    const grants = await ok(owner.from('agent_grants').select('agent_id,kind,target').eq('kind', 'tag').eq('target', ids.invoices).is('revoked_at', null));
    assert.deepEqual(grants, [{ agent_id: ids.ada, kind: 'tag', target: ids.invoices }]);
    assert.ok((await member.rpc('answer_access_request', { p_message_id: ids.accessCard, p_allow: false })).error);
  });

  test('invitations: accepted by the invited address only, once', async () => {
    const token = 'invitation-token-for-test';
    const hash = (await import('node:crypto')).createHash('sha256').update(token).digest('hex');
    const pg = (await import('pg')).default;
    const { loadConfig } = await import('../src/config.ts');
    const config = loadConfig();
    const c = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_procedures', user: 'postgres', password: config.secrets.db_superuser_password });
    await c.connect();
    await c.query(`select set_config('request.jwt.claims', $1, false)`, [JSON.stringify({ sub: ids.owner, role: 'authenticated' })]);
    await c.query('select app.create_family_invitation($1, $2, true, null, $3)', [ids.space, 'New.Comer@vell.test', hash]);
    await c.end();
    const wrong = await member.rpc('accept_family_invitation', { p_token: token });
    assert.match(wrong.error!.message, /another address/);
    const newcomer = await b.signIn('new.comer@vell.test');
    assert.equal(await ok(newcomer.rpc('accept_family_invitation', { p_token: token })), ids.space);
    const home = await ok(newcomer.from('conversations').select('id').eq('id', ids.home));
    assert.equal(home!.length, 1);
    assert.match((await newcomer.rpc('accept_family_invitation', { p_token: token })).error!.message, /already accepted/);
    assert.deepEqual(await ok(newcomer.rpc('accept_my_invitations')), []);
  });

  test('delete_my_account refuses an owner with people, removes a lone person', async () => {
    assert.match((await owner.rpc('delete_my_account')).error!.message, /other people are in your space/);
    const lone = await b.signIn('lone@vell.test');
    await ok(lone.rpc('delete_my_account'));
    assert.ok((await lone.auth.getUser()).error);
  });

  test('space birth: a new person makes a space, its first agent and its common thread', async () => {
    const founder = await b.signIn('founder@vell.test');
    const me = (await founder.auth.getUser()).data.user!.id;
    const space = await ok(founder.from('families').insert({ owner_id: me, name: 'New Co' }).select('id').single());
    const agent = await ok(founder.from('agents').insert({ family_id: space!.id, handle: 'nova', first_name: 'Nova', doctrine: 'Help.' }).select().single());
    assert.equal(agent!.publication_key.length, 32);
    // The space is born with its common thread, which its first agent joins.
    const home = await ok(founder.from('conversations').select('*').eq('family_id', space!.id).single());
    assert.deepEqual([home!.kind, home!.title, home!.home, home!.last_message_at], ['group', 'New Co', true, null]);
    const members = await ok(founder.from('conversation_members').select('member_kind,member_id,automatic').eq('conversation_id', home!.id).order('member_kind'));
    assert.deepEqual(members!.map((m) => [m.member_kind, m.member_id]), [['agent', agent!.id], ['human', me]]);
    const spaces = await ok(founder.from('families').select('*').order('created_at'));
    assert.deepEqual(spaces!.map((f) => f.name), ['New Co']);
  });
});
