import { describe, expect, it } from 'vitest';
import type { Thread, ThreadMember } from '../backend/records';
import { changedNothing } from '../backend/writes';
import { applyMemberChange, applyMessageInsert, applyThreadChange, replayedLists, type ListChange } from './familyChannel';
import { handleOf } from './spaceOperations';

const thread = (id: string, last: string | null, family_id = 'f'): Thread => ({ id, family_id, kind: 'group', title: id, last_message_at: last });
const member = (conversation_id: string, member_kind: string, member_id: string, extra: Partial<ThreadMember> = {}): ThreadMember => ({
  conversation_id,
  member_kind,
  member_id,
  answer_order: null,
  ...extra,
});

describe('threads on the family channel', () => {
  const threads = [thread('a', '2026-12-03'), thread('b', '2026-12-02')];
  it.each([
    ['a new thread comes first, then the list is sorted', { eventType: 'INSERT', new: thread('c', null), old: {} }, ['a', 'b', 'c']],
    ['an update merges and re-sorts', { eventType: 'UPDATE', new: { id: 'b', family_id: 'f', last_message_at: '2026-12-04' }, old: {} }, ['b', 'a']],
    ['a deletion drops the thread', { eventType: 'DELETE', new: {}, old: { id: 'a' } }, ['b']],
    ['another space’s thread is ignored', { eventType: 'INSERT', new: thread('x', '2026-12-09', 'other'), old: {} }, ['a', 'b']],
  ])('%s', (_case, change, order) => {
    expect(applyThreadChange(threads, change, 'f').map((t) => t.id)).toEqual(order);
  });
});

describe('the lists read again with what the channel brought while the read was out', () => {
  const renamed = (title: string): ListChange => ({ table: 'conversations', change: { eventType: 'UPDATE', new: { id: 'a', family_id: 'f', title }, old: {} } });
  const joined = (id: string): ListChange => ({ table: 'conversation_members', change: { eventType: 'INSERT', new: member(id, 'agent', 'ada'), old: {} } });
  it.each<[string, ListChange[], string[], string[]]>([
    ['renames played over a read that already had the last one end on it', [renamed('first'), renamed('second')], ['second', 'b'], []],
    ['a thread made after the read and its member are held', [
      { table: 'conversations', change: { eventType: 'INSERT', new: thread('c', '2026-12-05'), old: {} } }, joined('c')], ['c', 'a', 'b'], ['c']],
    ['a thread deleted after the read is gone', [{ table: 'conversations', change: { eventType: 'DELETE', new: {}, old: { id: 'b' } } }], ['a'], []],
    ['a member of a thread the space does not hold is not taken', [joined('x')], ['a', 'b'], []],
  ])('%s', (_case, changes, titles, memberThreads) => {
    const lists = replayedLists({ conversations: [thread('a', '2026-12-03'), thread('b', '2026-12-02')], members: [] }, changes, 'f', 'me');
    expect(lists.conversations.map((t) => t.title)).toEqual(titles);
    expect(lists.members.map((m) => m.conversation_id)).toEqual(memberThreads);
  });
});

describe('messages on the family channel', () => {
  it.each([
    ['an agent’s message counts, in any space', { conversation_id: 't', sender_kind: 'agent', sender_id: 'ada' }, 3],
    ['another person’s message counts', { conversation_id: 't', sender_kind: 'human', sender_id: 'mia' }, 3],
    ['the user’s own message does not', { conversation_id: 't', sender_kind: 'human', sender_id: 'me' }, 2],
    ['a person’s message without a sender does not', { conversation_id: 't', sender_kind: 'human', sender_id: null }, 2],
    ['a visitor’s message counts', { conversation_id: 't', sender_kind: 'visitor', sender_id: null }, 3],
  ])('%s', (_case, row, count) => {
    expect(applyMessageInsert({ t: 2 }, row, 'me').t).toBe(count);
  });
});

describe('members on the family channel', () => {
  const known = new Set(['a', 'b']);
  const members = [member('a', 'human', 'me'), member('a', 'agent', 'ada', { answer_order: 1 })];

  it('replaces a row by its three keys and appends a new one', () => {
    const updated = applyMemberChange(members, { eventType: 'UPDATE', new: member('a', 'human', 'me', { pinned: true }), old: {} }, known, 'me');
    expect(updated.members).toHaveLength(2);
    expect(updated.members[0].pinned).toBe(true);
    expect(updated.rereadUnread).toBe(true);
    const added = applyMemberChange(members, { eventType: 'INSERT', new: member('b', 'agent', 'bruno'), old: {} }, known, 'me');
    expect(added.members).toHaveLength(3);
    expect(added.rereadUnread).toBe(false);
  });

  it('drops a deleted row', () => {
    const result = applyMemberChange(members, { eventType: 'DELETE', new: {}, old: { conversation_id: 'a', member_kind: 'agent', member_id: 'ada' } }, known, 'me');
    expect(result.members).toEqual([members[0]]);
  });

  it('reloads when the user joins a thread it does not hold yet', () => {
    const result = applyMemberChange(members, { eventType: 'INSERT', new: member('new', 'human', 'me'), old: {} }, known, 'me');
    expect(result).toEqual({ members, reload: true, rereadUnread: false });
  });

  it('keeps rows of other spaces’ threads out', () => {
    const result = applyMemberChange(members, { eventType: 'INSERT', new: member('elsewhere', 'human', 'mia'), old: {} }, known, 'me');
    expect(result.members).toBe(members);
    expect(result.reload).toBe(false);
  });
});

describe('writes that change nothing', () => {
  it.each([
    [{ data: [{ id: 'x' }], error: null }, null],
    [{ data: [], error: null }, 'VELL_NO_ROW'],
    [{ data: null, error: null }, 'VELL_NO_ROW'],
    [{ data: null, error: { code: '42501', message: 'denied' } }, '42501'],
  ])('%j', (result, code) => {
    expect(changedNothing(result)?.code ?? null).toBe(code);
  });
});

describe('the first agent’s handle', () => {
  it.each([
    ['  Émile ', 'emile'],
    ['Jean-Luc 2', 'jeanluc2'],
    ['日本', ''],
  ])('%j gives %j', (name, handle) => expect(handleOf(name)).toBe(handle));
});
