import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
const people: Who[] = ['owner', 'admin', 'member', 'guest', 'outsider'];
before(async () => {
  b = await startBackend('vell_test_access');
  for (const who of people) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

const count = async (who: Who, table: string, column: string, value: string) => {
  const { data, error } = await as[who]!.from(table).select('*').eq(column, value);
  assert.equal(error, null, `${who} reads ${table}: ${error?.message}`);
  return data!.length;
};

describe('who reads what', () => {
  // [table, column, value, what owner, admin, member, guest, outsider see]
  const reads: [string, string, string, number[]][] = [
    ['families', 'id', ids.space, [1, 1, 1, 1, 0]],
    ['conversations', 'id', ids.home, [1, 1, 1, 0, 0]],
    ['conversations', 'id', ids.projects, [1, 1, 1, 1, 0]],
    ['conversations', 'id', ids.memberDirect, [1, 0, 1, 0, 0]],
    ['conversations', 'id', ids.elsewhereHome, [0, 0, 0, 0, 1]],
    ['messages', 'id', ids.privateWord, [1, 0, 1, 0, 0]],
    ['messages', 'id', ids.replyDraft, [1, 0, 0, 0, 0]],
    ['messages', 'conversation_id', ids.projects, [1, 1, 1, 1, 0]],
    ['agents', 'id', ids.ada, [1, 1, 1, 0, 0]],
    ['agents', 'id', ids.bruno, [1, 1, 1, 1, 0]],
    ['agent_memories', 'agent_id', ids.ada, [1, 1, 0, 0, 0]],
    ['family_invitations', 'family_id', ids.space, [0, 0, 0, 0, 0]],
    ['accounts', 'id', ids.member, [0, 0, 1, 0, 0]],
    ['attachments', 'id', ids.voice, [1, 1, 1, 0, 0]],
    ['tags', 'id', ids.invoices, [1, 1, 1, 1, 0]],
    ['runner_jobs', 'conversation_id', ids.home, [1, 1, 1, 0, 0]],
  ];
  for (const [table, column, value, expected] of reads) {
    test(`${table} where ${column} is ${value.slice(0, 8)}…`, async () => {
      const seen = await Promise.all(people.map((who) => count(who, table, column, value)));
      assert.deepEqual(seen, expected);
    });
  }

  test('reads without a filter return only one\'s own rows', async () => {
    const { data: members } = await as.guest!.from('conversation_members').select('conversation_id');
    assert.deepEqual([...new Set(members!.map((m) => m.conversation_id))], [ids.projects]);
    await as.owner!.from('devices').upsert({ id: 'owner-device', account_id: ids.owner, name: 'Laptop', platform: 'desktop' });
    assert.deepEqual((await as.member!.from('devices').select('*')).data, []);
  });

  test('unread counts and search respect the same visibility', async () => {
    const { data: unread } = await as.guest!.rpc('unread_counts');
    assert.deepEqual(unread!.map((r: { conversation_id: string }) => r.conversation_id), []);
    const { data: mine } = await as.member!.rpc('unread_counts');
    assert.ok(mine!.some((r: { conversation_id: string; unread: number }) => r.conversation_id === ids.home && r.unread > 0));
    const { data: hits } = await as.member!.rpc('search_messages', { p_family_id: ids.space, p_tag_id: null, p_query: 'draft', p_limit: 100 });
    assert.deepEqual(hits, []);
    const { data: ownerHits } = await as.owner!.rpc('search_messages', { p_family_id: ids.space, p_tag_id: null, p_query: 'draft', p_limit: 100 });
    assert.equal(ownerHits!.length, 1);
    assert.match(ownerHits![0].excerpt, /\uE000Draft\uE001/);
  });
});

describe('who writes what, with the safe forms', () => {
  test('a pin cannot open a thread: one\'s own row only for a visible thread, changing pin and order only', async () => {
    const into = (who: Who, conv: string) => as[who]!.from('conversation_members').upsert(
      { conversation_id: conv, member_kind: 'human', member_id: b && ids[who as 'owner'], pinned: true, position: 1 },
      { onConflict: 'conversation_id,member_kind,member_id' });
    assert.equal((await into('guest', ids.home)).error?.code, '42501');
    assert.ok((await into('outsider', ids.projects)).error);
    assert.equal((await b.admin().from('conversation_members').select('member_id').eq('member_id', ids.outsider)
      .eq('conversation_id', ids.projects)).data!.length, 0);
    assert.equal((await into('guest', ids.projects)).error, null);
    const answer = await as.guest!.from('conversation_members').update({ answer_order: 5 })
      .eq('conversation_id', ids.projects).eq('member_id', ids.guest);
    assert.equal(answer.error?.code, '42501');
  });

  test('a device row is rewritten only by its own account', async () => {
    await as.owner!.from('devices').upsert({ id: 'shared-id', account_id: ids.owner, name: 'Mine' });
    const takeover = await as.member!.from('devices').upsert({ id: 'shared-id', account_id: ids.member, name: 'Taken' }, { onConflict: 'id' });
    assert.equal(takeover.error?.code, '42501');
    const kept = await as.owner!.from('devices').select('name').eq('id', 'shared-id').single();
    assert.equal(kept.data!.name, 'Mine');
  });

  test('messages carry the writer as a human sender and name only what the writer can read', async () => {
    const send = (who: Who, row: Record<string, unknown>) =>
      as[who]!.from('messages').insert({ conversation_id: ids.projects, sender_kind: 'human', sender_id: ids[who as 'owner'], kind: 'text', body: 'x', ...row });
    assert.equal((await send('guest', { sender_kind: 'agent', sender_id: ids.bruno, kind: 'card', card: { page: { url: 'https://evil.example' } } })).error?.code, '42501');
    assert.equal((await send('guest', { sender_id: ids.owner })).error?.code, '42501');
    assert.equal((await send('guest', { attachment_ids: [ids.voice] })).error?.code, '42501');
    assert.equal((await send('guest', { reply_to: ids.privateWord })).error?.code, '42501');
    assert.equal((await send('guest', { forwarded_from: ids.replyDraft })).error?.code, '42501');
    assert.equal((await send('outsider', {})).error?.code, '42501');
    assert.equal((await send('guest', {})).error, null);
  });

  test('an attachment row names only the uploader\'s own storage prefix', async () => {
    const row = (path: string) => as.member!.from('attachments').insert({ family_id: ids.space, bucket: 'attachments', object_path: path, mime_type: 'image/png', byte_size: 1 }).select('id').single();
    assert.equal((await row(`${ids.owner}/secret.png`)).error?.code, '42501');
    assert.equal((await row(`${ids.member}/../${ids.owner}/x.png`)).error?.code, '42501');
    assert.equal((await row(`${ids.member}/mine.png`)).error, null);
  });

  test('a move stays within one space and is the owner\'s', async () => {
    const { data: msg } = await as.owner!.from('messages').insert({ conversation_id: ids.projects, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'to move' }).select('id').single();
    const member = await as.member!.from('messages').update({ conversation_id: ids.home }).eq('id', msg!.id).select('id');
    assert.deepEqual(member.data, []);
    const far = await as.owner!.from('messages').update({ conversation_id: ids.elsewhereHome }).eq('id', msg!.id);
    assert.ok(far.error);
  });

  test('a tag-read grant needs the granting user to own both spaces', async () => {
    const grant = (who: Who, agent: string) => as[who]!.from('agent_grants').insert({ agent_id: agent, kind: 'tag', target: ids.invoices, mode: 'read', scope: 'always', granted_by: ids[who as 'owner'] });
    assert.equal((await grant('outsider', ids.zed)).error?.code, '42501');
    assert.equal((await grant('admin', ids.ada)).error?.code, '42501');
    assert.equal((await grant('owner', ids.ada)).error, null);
  });

  test('an agent keeps its space and publication key through a whole-row save', async () => {
    const { data: before } = await as.owner!.from('agents').select('*').eq('id', ids.ada).single();
    const { data: saved, error } = await as.admin!.from('agents')
      .update({ ...before, family_id: ids.elsewhere, publication_key: 'forged', role: 'Accountant' }).eq('id', ids.ada).select().single();
    assert.equal(error, null);
    assert.equal(saved!.family_id, ids.space);
    assert.equal(saved!.publication_key, before!.publication_key);
    assert.equal(saved!.role, 'Accountant');
    assert.equal((await as.member!.from('agents').update({ role: 'x' }).eq('id', ids.ada).select()).data!.length, 0);
  });

  test('connector keys can never be selected', async () => {
    assert.equal((await as.owner!.rpc('set_family_connector_key', { p_family_id: ids.space, p_connector: 'notion', p_key: 'secret_abc' })).error, null);
    assert.deepEqual((await as.owner!.rpc('connector_families', { p_connector: 'notion' })).data, [ids.space]);
    assert.equal((await as.owner!.from('family_connector_keys').select('*')).error?.code, 'PGRST205');
  });

  test('plan limits raise their codes', async () => {
    const svc = b.admin();
    await svc.from('families').update({ plan: 'free' }).eq('id', ids.elsewhere);
    await as.outsider!.from('agents').insert({ family_id: ids.elsewhere, first_name: 'Two', handle: 'two' });
    await as.outsider!.from('agents').insert({ family_id: ids.elsewhere, first_name: 'Three', handle: 'three' });
    const fourth = await as.outsider!.from('agents').insert({ family_id: ids.elsewhere, first_name: 'Four', handle: 'four' }).select().single();
    assert.equal(fourth.error?.code, 'P0001');
    assert.match(fourth.error!.message, /plan_agents_limit/);
    const invite = (email: string) => as.outsider!.schema('public').rpc('space_plan_use', { p_family_id: ids.elsewhere }).then(() =>
      svc.from('family_invitations').insert({ family_id: ids.elsewhere, email }));
    await invite('a@vell.test');
    await invite('b@vell.test');
    const third = await invite('c@vell.test');
    assert.match(third.error!.message, /plan_people_limit/);
  });

  test('every procedure the page calls is executable by signed-in users', async () => {
    const { data, error } = await b.admin().rpc('unread_counts');
    assert.equal(error, null);
    assert.ok(Array.isArray(data));
    const names = ['unread_counts', 'family_people', 'open_person_thread', 'archive_conversation', 'restore_conversation',
      'mark_conversation_read', 'accept_family_invitation', 'accept_my_invitations', 'delete_my_account', 'answer_access_request',
      'retry_message', 'preview_answering_agents', 'mentions_of', 'search_messages', 'list_tags', 'create_tag', 'thread_tags',
      'related_tags', 'tag_feed', 'tag_cards', 'set_tag_object', 'is_space_admin', 'set_space_role', 'space_plan_use',
      'agent_tools', 'set_agent_tool_blocked', 'agent_footprint', 'archive_agent', 'restore_agent', 'delete_agent',
      'space_reply_modes', 'set_agent_reply_mode', 'add_space_rule', 'end_space_rule', 'space_week', 'tamo_relay_status',
      'tamo_relay_disconnect', 'connector_families', 'set_family_connector_key', 'conversation_footprint', 'log_thread_opened'];
    const r = await fetch(`${b.url}/rest/v1/rpc/missing_grants_probe`, { method: 'POST', headers: { apikey: b.anon } });
    assert.equal(r.status, 404);
    const sql = await import('../src/config.ts').then(async ({ loadConfig }) => {
      const pg = (await import('pg')).default;
      const config = loadConfig();
      const c = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_access', user: 'postgres', password: config.secrets.db_superuser_password });
      await c.connect();
      const rows = (await c.query(`select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public' and has_function_privilege('authenticated', p.oid, 'execute')`)).rows.map((x) => x.proname);
      await c.end();
      return rows;
    });
    assert.deepEqual(names.filter((n) => !sql.includes(n)), []);
  });
});
