import { describe, expect, it } from 'vitest';
import type { Thread, ThreadMember } from '../backend/records';
import { orderThreads, ownRowsOf, reorderRows } from './threadOrder';

const thread = (id: string, last: string | null = null): Thread => ({ id, family_id: 'f', kind: 'group', title: id, last_message_at: last });
const own = (conversation_id: string, pinned: boolean, position: number | null, member_id = 'me'): ThreadMember => ({
  conversation_id,
  member_kind: 'human',
  member_id,
  answer_order: null,
  pinned,
  position,
});

describe('the thread order', () => {
  it.each([
    ['newest first, no time last', [thread('a', '2026-01-01'), thread('b', null), thread('c', '2026-03-01')], [], ['c', 'a', 'b']],
    ['pinned before unpinned', [thread('a', '2026-03-01'), thread('b', '2026-01-01')], [own('b', true, null)], ['b', 'a']],
    ['a position before none, smaller first', [thread('a', '2026-03-01'), thread('b'), thread('c')], [own('b', false, 2), own('c', false, 0)], ['c', 'b', 'a']],
    ['equal positions fall back to the newest', [thread('a', '2026-01-01'), thread('b', '2026-02-01')], [own('a', false, 1), own('b', false, 1)], ['b', 'a']],
    ['a pin outranks a position', [thread('a'), thread('b')], [own('a', false, 0), own('b', true, 5)], ['b', 'a']],
    ['other people’s rows do not count', [thread('a', '2026-01-01'), thread('b', '2026-02-01')], [own('a', true, 0, 'them')], ['b', 'a']],
  ])('%s', (_case, threads, members, order) => {
    expect(orderThreads(threads, members, 'me').map((t) => t.id)).toEqual(order);
  });
});

describe('the reorder rule', () => {
  const list = (ids: string[]) => ids.map((id) => thread(id));
  const rows = (members: ThreadMember[]) => ownRowsOf(members, 'me');

  it.each([
    ['nothing for the same thread', ['a', 'b'], [], 'a', 'a', []],
    ['nothing for an unknown thread', ['a', 'b'], [], 'x', 'a', []],
    ['upwards: before the target, numbered down to itself', ['a', 'b', 'c'], [], 'c', 'a', [['c', false, 0]]],
    ['downwards: after the target', ['a', 'b', 'c'], [], 'a', 'b', [['b', false, 0], ['a', false, 1]]],
    [
      'down to the last thread that already had a place',
      ['a', 'b', 'c', 'd'],
      [own('a', false, 0), own('b', false, 1), own('c', false, 2)],
      'b',
      'a',
      [['b', false, 0], ['a', false, 1], ['c', false, 2]],
    ],
    [
      'from the unpinned onto a pinned one: pinned, and the pinned renumbered up to it',
      ['p1', 'p2', 'u1', 'u2'],
      [own('p1', true, null), own('p2', true, null)],
      'u2',
      'p2',
      [['p1', true, 0], ['u2', true, 1]],
    ],
    [
      'only the target’s section is numbered',
      ['p1', 'u1', 'u2', 'u3'],
      [own('p1', true, 0)],
      'u3',
      'u1',
      [['u3', false, 0]],
    ],
  ])('%s', (_case, ids, members, dragged, target, expected) => {
    expect(reorderRows(list(ids), rows(members), dragged, target).map((r) => [r.conversation_id, r.pinned, r.position])).toEqual(expected);
  });
});
