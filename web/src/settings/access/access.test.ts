import { describe, expect, it } from 'vitest';
import type { Agent, Person, Space, Thread, ThreadMember } from '../../backend/records';
import { normalizeReplyMode } from '../../wording';
import { accessSections, agentThreadRows, agentsAfterSwitch, arrivalOf, replyModeGrid, ruleReachOf, rulesInForce, ruleTargetKey, type SpaceRule } from './accessRules';

const agent = (id: string, first_name: string, active = true) => ({ id, first_name, handle: id, active, family_id: 's' }) as Agent;
const thread = (id: string, kind: string, title: string | null, extra: Partial<Thread> = {}) => ({ id, kind, title, family_id: 's', ...extra }) as Thread;
const member = (conversation_id: string, member_id: string, answer_order: number | null = null, member_kind = 'agent', automatic = false): ThreadMember => ({
  conversation_id,
  member_id,
  member_kind,
  answer_order,
  automatic,
});
const person = (account_id: string, first_name: string, is_owner = false) => ({ account_id, first_name, last_name: null, email: null, is_owner, scope: 'family' }) as Person;

describe('access rows', () => {
  const agents = [agent('ada', 'Ada'), agent('bo', 'Bo')];
  const threads = [
    thread('g2', 'group', 'Zeta'),
    thread('home', 'group', 'Common', { home: true }),
    thread('d-ada', 'direct', null),
    thread('d-both', 'direct', 'Pair'),
    thread('g1', 'group', 'Alpha'),
    thread('old', 'group', 'Old', { archived_at: '2026-01-01T00:00:00Z' }),
  ];
  const members = [member('d-ada', 'ada'), member('d-ada', 'owner', null, 'human'), member('home', 'ada', 1, 'agent', true), member('d-both', 'ada'), member('d-both', 'bo'), member('g2', 'ada')];

  it('lists direct threads first, the own direct thread locked, groups by name, archived ones left out', () => {
    const { threads: mine, groups } = accessSections(agentThreadRows('ada', threads, members, agents, 'Group'));
    expect(mine.map((row) => [row.name, row.locked, row.automatic])).toEqual([
      ['Ada', true, false],
      ['Pair', false, false],
      ['Common', false, true],
      ['Zeta', false, false],
    ]);
    expect(groups.map((row) => [row.name, row.member, row.home])).toEqual([
      ['Alpha', false, false],
      ['Common', true, true],
      ['Zeta', true, false],
    ]);
  });

  it.each([
    [[member('g', 'b', 2), member('g', 'c', null), member('g', 'd', 1)], 'new', true, ['d', 'b', 'c', 'new']],
    [[member('g', 'b', 2), member('g', 'c', null)], 'new', true, ['b', 'c', 'new']],
    [[member('g', 'b', 2), member('g', 'new', 1), member('g', 'c', null)], 'new', false, ['b', 'c']],
    [[member('g', 'b', 1), member('g', 'x', null, 'human')], 'new', true, ['b', 'new']],
  ])('%j with %s switched %s gives %j', (rows, id, on, order) => expect(agentsAfterSwitch(rows, 'g', id, on)).toEqual(order));
});

describe('rules in force', () => {
  const rule = (id: string, importance: number, created_at: string, active = true) => ({ id, importance, created_at, active }) as SpaceRule;
  it('puts importance 9 before every 7 whatever the dates, then the oldest first, ended rules out', () => {
    const rules = [rule('a', 7, '2026-01-01'), rule('b', 9, '2026-06-01'), rule('c', 8, '2026-03-01'), rule('d', 7, '2025-01-01'), rule('e', 9, '2026-01-01', false)];
    expect(rulesInForce(rules).map((r) => r.id)).toEqual(['b', 'c', 'd', 'a']);
  });
  it.each([
    [{ kind: 'everyone' as const }, ''],
    [{ kind: 'person' as const, id: 'p1' }, 'person:p1'],
    [{ kind: 'thread' as const, id: 't1' }, 'thread:t1'],
  ])('reach %j is %j and back', (reach, key) => {
    expect(ruleTargetKey(reach)).toBe(key);
    expect(ruleReachOf(key)).toEqual(reach);
  });
  it.each(['group:x', 'person:', 'nonsense'])('an unknown reach %j reads as everyone', (key) => expect(ruleReachOf(key)).toEqual({ kind: 'everyone' }));
});

describe('the reply-mode grid', () => {
  const people = [person('owner', 'Olga', true), person('mia', 'Mia'), person('hid', 'Hidden'), person('none', 'Nobody')];
  const agents = [agent('ada', 'Ada'), agent('bo', 'Bo'), agent('cy', 'Cy'), agent('old', 'Old', false)];
  const rows = [
    { account_id: 'owner', agent_id: 'ada', mode: 'direct', visible: true },
    { account_id: 'mia', agent_id: 'ada', mode: 'draft', visible: true },
    { account_id: 'mia', agent_id: 'bo', mode: 'weird', visible: true },
    { account_id: 'mia', agent_id: 'cy', mode: 'silent', visible: false },
    { account_id: 'mia', agent_id: 'old', mode: 'silent', visible: true },
    { account_id: 'hid', agent_id: 'ada', mode: 'silent', visible: false },
  ];
  const grid = replyModeGrid(rows, people, agents);
  it('shows people with rows other than the owner, and the active agents someone sees', () => {
    expect(grid.people.map((p) => p.account_id)).toEqual(['mia', 'hid']);
    expect(grid.agents.map((a) => a.id)).toEqual(['ada', 'bo']);
  });
  it.each([
    ['mia', 'ada', 'draft'],
    ['mia', 'bo', 'direct'],
    ['mia', 'cy', null],
    ['hid', 'ada', null],
    ['hid', 'bo', null],
  ])('%s and %s: %j', (accountId, agentId, cell) => expect(grid.cell(accountId, agentId)).toBe(cell));
  it('is empty without rows', () => expect(replyModeGrid([], people, agents)).toMatchObject({ people: [], agents: [] }));
});

describe('arrival settings', () => {
  const space = (fields: Partial<Space>) => ({ id: 's', name: 'S', owner_id: 'o', created_at: '', ...fields }) as Space;
  it.each([
    [space({}), null],
    [space({ arrival_reply_mode: 'silent', arrival_agent_powers: 'team', arrival_clearance: 'confidential' }), { replyMode: 'silent', powers: 'team', clearance: 'confidential' }],
    [space({ arrival_reply_mode: null }), { replyMode: 'direct', powers: 'web', clearance: 'internal' }],
    [space({ arrival_reply_mode: 'loud' as never, arrival_agent_powers: 'all' as never, arrival_clearance: 'top' as never }), { replyMode: 'direct', powers: 'web', clearance: 'internal' }],
  ])('%j reads as %j', (row, arrival) => expect(arrivalOf(row)).toEqual(arrival));

  it.each([null, undefined, '', 'loud', 'DRAFT', 7])('an unknown mode %j reads the same in the grid and on arrival', (mode) => {
    expect(arrivalOf(space({ arrival_reply_mode: mode as never }))?.replyMode).toBe(normalizeReplyMode(mode));
  });
});
