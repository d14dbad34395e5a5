import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
before(async () => {
  b = await startBackend('vell_test_threads');
  for (const who of ['owner', 'admin', 'member', 'guest', 'outsider'] as Who[]) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

type Member = { member_kind: 'human' | 'agent'; member_id: string; answer_order: number | null };

// The page's own two writes for a new thread: the row read back, then one list of members
// with the user first.
async function writeThread(who: Who, kind: string, title: string | null, members: Member[]) {
  const me = ids[who as 'owner'];
  const thread = await as[who]!.from('conversations')
    .insert({ family_id: ids.space, kind, title, created_by: me }).select().single();
  assert.equal(thread.error, null, thread.error?.message);
  const rows = [{ member_kind: 'human', member_id: me, answer_order: null }, ...members]
    .map((m) => ({ conversation_id: thread.data!.id, ...m }));
  const { error } = await as[who]!.from('conversation_members').insert(rows);
  return { id: thread.data!.id as string, error };
}

async function membersOf(conv: string) {
  const { data } = await b.admin().from('conversation_members')
    .select('member_kind,member_id,answer_order,automatic').eq('conversation_id', conv);
  return data!.map((m) => `${m.member_kind}:${m.member_id}:${m.answer_order ?? '-'}${m.automatic ? ':auto' : ''}`).sort();
}

describe('new threads get the members the page sends', () => {
  test('a direct thread with an agent', async () => {
    const t = await writeThread('owner', 'direct', 'Bruno', [{ member_kind: 'agent', member_id: ids.bruno, answer_order: 1 }]);
    assert.equal(t.error, null, t.error?.message);
    assert.deepEqual(await membersOf(t.id), [`agent:${ids.bruno}:1`, `human:${ids.owner}:-`]);
  });

  test('a group: the agents in order, with the whole-space people the back end adds', async () => {
    const t = await writeThread('owner', 'group', 'Books', [
      { member_kind: 'agent', member_id: ids.bruno, answer_order: 1 },
      { member_kind: 'agent', member_id: ids.ada, answer_order: 2 }]);
    assert.equal(t.error, null, t.error?.message);
    assert.deepEqual(await membersOf(t.id), [
      `agent:${ids.ada}:2`, `agent:${ids.bruno}:1`, `human:${ids.owner}:-`,
      `human:${ids.admin}:-:auto`, `human:${ids.member}:-:auto`].sort());
  });

  test('a group made by a whole-space member', async () => {
    const t = await writeThread('member', 'group', 'Mia\'s', [{ member_kind: 'agent', member_id: ids.ada, answer_order: 1 }]);
    assert.equal(t.error, null, t.error?.message);
    const rows = await membersOf(t.id);
    assert.ok(rows.includes(`human:${ids.member}:-`) && rows.includes(`agent:${ids.ada}:1`), rows.join());
  });

  test('the owner\'s thread with a person', async () => {
    const t = await writeThread('owner', 'direct', null, [{ member_kind: 'human', member_id: ids.guest, answer_order: null }]);
    assert.equal(t.error, null, t.error?.message);
    assert.deepEqual(await membersOf(t.id), [`human:${ids.guest}:-`, `human:${ids.owner}:-`].sort());
    const seen = await as.guest!.from('conversations').select('id').eq('id', t.id);
    assert.equal(seen.data!.length, 1);
  });

  test('a member list naming someone outside the space fails whole, and the maker stays', async () => {
    const t = await writeThread('owner', 'direct', null, [{ member_kind: 'human', member_id: ids.outsider, answer_order: null }]);
    assert.equal(t.error?.code, '23514');
    assert.deepEqual(await membersOf(t.id), [`human:${ids.owner}:-`]);
  });

  test('a standing row inserted again with other values is still a conflict', async () => {
    const again = await as.owner!.from('conversation_members')
      .insert({ conversation_id: ids.adaDirect, member_kind: 'agent', member_id: ids.ada, answer_order: 3 });
    assert.equal(again.error?.code, '23505');
  });
});

describe('nobody adds members to a thread they cannot see', () => {
  // [who, thread, row] → the error code expected (null: allowed)
  const cases: [string, Who, string, Member, string | null][] = [
    ['a stranger to the space', 'outsider', ids.projects, { member_kind: 'human', member_id: ids.outsider, answer_order: null }, '23514'],
    ['a stranger repeating a standing row', 'outsider', ids.projects, { member_kind: 'human', member_id: ids.guest, answer_order: null }, '42501'],
    ['a groups-only person into the common thread', 'guest', ids.home, { member_kind: 'human', member_id: ids.guest, answer_order: null }, '42501'],
    ['an administrator into the owner\'s thread with a person', 'admin', ids.memberDirect, { member_kind: 'human', member_id: ids.admin, answer_order: null }, '42501'],
    ['an administrator adding an agent to the owner\'s direct thread', 'admin', ids.adaDirect, { member_kind: 'agent', member_id: ids.bruno, answer_order: 2 }, '42501'],
    ['an administrator adding an agent to a group', 'admin', ids.projects, { member_kind: 'agent', member_id: ids.ada, answer_order: 2 }, null],
  ];
  for (const [name, who, conv, row, code] of cases) {
    test(name, async () => {
      const { error } = await as[who]!.from('conversation_members').insert({ conversation_id: conv, ...row });
      assert.equal(error?.code ?? null, code, error?.message);
    });
  }

  test('an administrator cannot take a person out of a thread they do not see', async () => {
    const { data } = await as.admin!.from('conversation_members').delete()
      .eq('conversation_id', ids.memberDirect).eq('member_kind', 'human').eq('member_id', ids.member).select();
    assert.deepEqual(data, []);
    assert.ok((await membersOf(ids.memberDirect)).includes(`human:${ids.member}:-`));
  });
});
