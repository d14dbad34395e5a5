import { describe, expect, it } from 'vitest';
import type { Agent, Person, Thread, ThreadMember } from '../../backend/records';
import { TextTable } from '../../texts/table';
import { groupLine, orderArchived, orderGroups } from './groupRows';

const texts = TextTable.en;
const thread = (id: string, more: Partial<Thread> = {}): Thread => ({ id, family_id: 's', kind: 'group', title: id, ...more });
const agent = (id: string, first_name: string): Agent => ({ id, family_id: 's', first_name, handle: id, active: true });
const person = (account_id: string, first_name: string, is_owner = false): Person => ({ account_id, first_name, last_name: null, email: null, is_owner, scope: 'family' });
const member = (member_kind: string, member_id: string, answer_order: number | null = null): ThreadMember => ({ conversation_id: 'g', member_kind, member_id, answer_order });

describe('orderGroups', () => {
  it('puts the newest message first, those without one last by title, and leaves out the archived and the direct', () => {
    const threads = [
      thread('beta'),
      thread('old', { last_message_at: '2026-01-01T10:00:00Z' }),
      thread('Alpha'),
      thread('new', { last_message_at: '2026-03-01T10:00:00Z' }),
      thread('gone', { last_message_at: '2026-04-01T10:00:00Z', archived_at: '2026-04-02T10:00:00Z' }),
      thread('ada', { kind: 'direct', last_message_at: '2026-05-01T10:00:00Z' }),
    ];
    expect(orderGroups(threads).map((t) => t.id)).toEqual(['new', 'old', 'Alpha', 'beta']);
  });
});

describe('orderArchived', () => {
  it('lists every archived thread, the most recently archived first', () => {
    const threads = [thread('a', { archived_at: '2026-01-01T00:00:00Z' }), thread('b'), thread('c', { kind: 'direct', archived_at: '2026-02-01T00:00:00Z' })];
    expect(orderArchived(threads).map((t) => t.id)).toEqual(['c', 'a']);
  });
});

describe('groupLine', () => {
  const agents = [agent('a1', 'Ada'), agent('a2', 'Bruno'), agent('a3', 'Cleo')];
  const people = [person('o', 'Olivia', true), person('m', 'Mia')];
  it.each([
    ['agents in answering order, one without an order last', [member('agent', 'a3'), member('agent', 'a2', 2), member('agent', 'a1', 1)], 'Ada, Bruno, Cleo'],
    ['no agent', [], 'No agent yet'],
    ['the owner is "You"', [member('agent', 'a1', 1), member('human', 'o'), member('human', 'm')], 'Ada · You, Mia'],
    ['people without an agent', [member('human', 'm')], 'No agent yet · Mia'],
  ])('%s', (_name, members, line) => {
    expect(groupLine('g', members, agents, people, texts)).toBe(line);
  });
});
