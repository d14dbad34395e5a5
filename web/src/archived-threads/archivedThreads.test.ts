import { describe, expect, it } from 'vitest';
import type { Agent, Person, Thread, ThreadMember } from '../backend/records';
import { sidebarSections } from '../sidebar/sections';
import { archivedNavigation, archivedTitle, memberAgentThread, reachableAgents } from './archivedThreads';

const me = 'me';
const thread = (id: string, kind: string, extra: Partial<Thread> = {}): Thread => ({ id, family_id: 'f', kind, title: null, ...extra });
const member = (conversation_id: string, member_kind: string, member_id: string): ThreadMember => ({ conversation_id, member_kind, member_id, answer_order: null });
const agent = (id: string, first_name: string): Agent => ({ id, family_id: 'f', first_name, handle: id, role: null, active: true });
const person = (account_id: string, first_name: string | null, is_owner = false): Person => ({ account_id, first_name, last_name: null, email: null, is_owner, scope: 'family' });

// The space as a person other than the owner sees it: a listed group with Bruno, an archived
// group with Ada (archived twice over: the newer archive wins), the owner's archived direct thread.
const conversations = [
  thread('sales', 'group', { title: 'Sales' }),
  thread('projects', 'group', { title: 'Projects', archived_at: '2026-12-20T10:00:00Z' }),
  thread('old-projects', 'group', { title: 'Old projects', archived_at: '2026-11-02T10:00:00Z' }),
  thread('with-owner', 'direct', { archived_at: '2026-12-21T08:00:00Z' }),
  thread('ada-direct', 'direct', { title: 'Ada', archived_at: '2026-12-22T08:00:00Z' }),
  thread('untitled', 'group', { archived_at: '2026-12-22T09:00:00Z' }),
];
const members = [
  member('sales', 'agent', 'bruno'),
  member('sales', 'human', me),
  member('projects', 'agent', 'ada'),
  member('old-projects', 'agent', 'ada'),
  member('with-owner', 'human', me),
  member('with-owner', 'human', 'olivia'),
  member('ada-direct', 'agent', 'ada'),
];
const listed = conversations.filter((t) => !t.archived_at);
const agents = [agent('ada', 'Ada'), agent('bruno', 'Bruno'), agent('cleo', 'Cleo')];
const people = [person('olivia', 'Olivia', true), person(me, 'Max')];

describe('archivedNavigation', () => {
  // [case, window's thread, pending archive, archived thread shown]
  const cases: [string, string | null, string | null, string | null][] = [
    ['no thread', null, null, null],
    ['a listed thread is not archived', 'sales', null, null],
    ['an archived thread', 'projects', null, 'projects'],
    ['an archive still pending is not shown at all', 'projects', 'projects', null],
    ['a thread the space does not hold', 'elsewhere', null, null],
  ];
  it.each(cases)('%s', (_, navigation, pending, shown) => {
    expect(archivedNavigation(conversations, navigation, pending)?.id ?? null).toBe(shown);
  });
});

describe('memberAgentThread', () => {
  // [case, agent, thread opened]
  const cases: [string, string, string | null][] = [
    ['the listed thread with the agent', 'bruno', 'sales'],
    ['only archived ones: the most recently archived', 'ada', 'ada-direct'],
    ['no thread with the agent', 'cleo', null],
  ];
  it.each(cases)('%s', (_, agentId, opened) => {
    expect(memberAgentThread(listed, conversations, members, agentId)).toBe(opened);
  });
});

describe('agent rows', () => {
  it('are offered to anyone other than the owner only for agents of a thread of theirs', () => {
    const rows = (owner: boolean) =>
      sidebarSections({ threads: listed, members, agents, me, people, reachable: [], reachableAgents: reachableAgents(conversations, members, owner), someone: 'Someone' })
        .find((s) => s.key === 'agents')!.rows.map((r) => r.key);
    // Cleo is in no thread of theirs: a row that could open nothing is not offered.
    expect(rows(false)).toEqual(['agent:ada', 'agent:bruno']);
    expect(rows(true)).toEqual(['agent:ada', 'agent:bruno', 'agent:cleo']);
  });
});

describe('archivedTitle', () => {
  // [thread, title shown]
  const cases: [string, string][] = [
    ['projects', 'Projects'],
    ['with-owner', 'Olivia'],
    ['ada-direct', 'Ada'],
    ['untitled', 'Group'],
  ];
  it.each(cases)('%s is named %s', (id, title) => {
    expect(archivedTitle(conversations.find((t) => t.id === id)!, members, people, agents, me, 'Group')).toBe(title);
  });
});
