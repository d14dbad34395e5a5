import { describe, expect, it } from 'vitest';
import type { Agent, Thread, ThreadMember } from '../backend/records';
import { TextTable } from '../texts/table';
import { mergeFeed, personFeed, searchPattern, supervisedThreads, supervisionEntry, weekByPerson, type FeedMessage } from './supervisionRules';
import { modesLine, weekLine } from './supervisionWording';

const t = TextTable.en;
const agent = (id: string, first_name: string) => ({ id, first_name, handle: id, active: true, family_id: 's' }) as Agent;
const thread = (id: string, kind: string, title: string | null = null) => ({ id, kind, title, family_id: 's' }) as Thread;
const member = (conversation_id: string, member_kind: string, member_id: string): ThreadMember => ({ conversation_id, member_kind, member_id, answer_order: null });

describe('the search pattern', () => {
  it.each([
    ['invoice', '%invoice%'],
    ['  two   words ', '%two words%'],
    ['%_', null],
    ['50% off_now', '%50 off now%'],
    ['a,b(c)d*e\\f:g"h\'i', '%a b c d e f g h i%'],
    ['', null],
    [' \t ', null],
  ])('%j gives %j', (words, pattern) => expect(searchPattern(words)).toBe(pattern));
});

describe('the watched threads', () => {
  const threads = [thread('pub', 'public', 'Site'), thread('g', 'group', 'Sales'), thread('d', 'direct')];
  const members = [member('g', 'agent', 'ada'), member('g', 'human', 'mia'), member('d', 'agent', 'ada'), member('pub', 'agent', 'bo'), member('d', 'human', 'leo')];
  it.each([
    ['all', null, null, ['pub', 'g', 'd']],
    ['public', null, null, ['pub']],
    ['internal', null, null, ['g', 'd']],
    ['all', 'ada', null, ['g', 'd']],
    ['all', 'ada', 'mia', ['g']],
    ['all', 'bo', 'mia', []],
    ['internal', null, 'leo', ['d']],
  ] as const)('%s, agent %s, person %s', (scope, agentId, personId, ids) => expect(supervisedThreads(threads, members, agentId, scope, personId)).toEqual(ids));
});

describe('entries', () => {
  const threads = [thread('g', 'group', 'Sales')];
  const message = (fields: Partial<FeedMessage>): FeedMessage => ({ id: 'm', conversation_id: 'g', sender_kind: 'agent', sender_id: 'ada', kind: 'text', body: null, created_at: '2026-12-20T10:00:00Z', ...fields });
  it.each([
    [message({ body: '  hello   there ' }), { text: 'hello there', proposed: null, heldFor: null }],
    [message({ kind: 'audio', transcript: 'spoken' }), { text: 'spoken', proposed: null }],
    [message({ kind: 'audio' }), { text: null }],
    [message({ kind: 'card', body: 'x', card: { kind: 'watch', title: 'Check the bank' } }), { text: 'Check the bank', proposed: 'Check the bank', heldFor: null }],
    [message({ kind: 'card', body: 'The quote is ready.', card: { kind: 'reply_draft', for: 'mia', title: 'ignored' } }), { text: 'The quote is ready.', proposed: null, heldFor: 'mia' }],
    [message({ body: 'y'.repeat(300) }), { text: `${'y'.repeat(219)}…` }],
  ])('%j', (row, expected) => expect(supervisionEntry(row, threads, [agent('ada', 'Ada')])).toMatchObject(expected));

  it('knows its thread and agent when they are the space\'s', () => {
    const entry = supervisionEntry(message({ conversation_id: 'gone', sender_id: 'zed' }), threads, [agent('ada', 'Ada')]);
    expect([entry.conversation, entry.agent]).toEqual([null, null]);
  });

  it('a person\'s feed keeps the agents\' messages and counts what is held for them', () => {
    const entries = [
      message({ id: '1', kind: 'card', card: { kind: 'reply_draft', for: 'mia' }, body: 'a' }),
      message({ id: '2', sender_kind: 'human', sender_id: 'mia', body: 'q' }),
      message({ id: '3', kind: 'card', card: { kind: 'reply_draft', for: 'leo' }, body: 'b' }),
    ].map((row) => supervisionEntry(row, threads, []));
    const feed = personFeed(entries, 'mia');
    expect([feed.entries.map((e) => e.id), feed.held]).toEqual([['1', '3'], 1]);
  });
});

describe('merging the feed', () => {
  const row = (id: string, minute: number) => ({ id, created_at: `2026-12-20T10:${String(minute).padStart(2, '0')}:00Z` });
  it('keeps one entry per id, newest first', () => {
    expect(mergeFeed([[row('a', 1), row('b', 3)], [row('b', 3), row('c', 2)]]).map((r) => r.id)).toEqual(['b', 'c', 'a']);
  });
  it('the 101st message pushes the oldest out', () => {
    const hundred = Array.from({ length: 100 }, (_, i) => ({ id: `m${i}`, created_at: new Date(Date.UTC(2026, 11, 20, 0, i)).toISOString() })).reverse();
    const merged = mergeFeed([[{ id: 'new', created_at: '2026-12-21T00:00:00.000Z' }], hundred]);
    expect([merged.length, merged[0].id, merged.at(-1)!.id]).toEqual([100, 'new', 'm1']);
  });
});

describe('the week', () => {
  const agents = [agent('ada', 'Ada'), agent('bo', 'Bo')];
  const rows = [
    { account_id: 'p2', agent_id: 'ada', said: 5, answered: 4, held: 0, last_at: '2026-12-19T00:00:00Z' },
    { account_id: 'p1', agent_id: 'ada', said: 1, answered: 1, held: 0, last_at: '2026-12-18T00:00:00Z' },
    { account_id: 'p1', agent_id: 'bo', said: 1, answered: 1, held: 2, last_at: '2026-12-20T00:00:00Z' },
    { account_id: 'p3', agent_id: 'zed', said: 5, answered: 0, held: 0, last_at: null },
    { account_id: 'p4', agent_id: 'ada', said: 0, answered: 0, held: 0, last_at: null },
  ];
  const weeks = weekByPerson(rows, agents);
  it('sums per person, held first, then by messages, then by id', () => {
    expect(weeks.map((w) => [w.accountId, w.said, w.answered, w.held, w.lastAt, w.agents.map((a) => a.id)])).toEqual([
      ['p1', 2, 2, 2, '2026-12-20T00:00:00Z', ['bo', 'ada']],
      ['p2', 5, 4, 0, '2026-12-19T00:00:00Z', ['ada']],
      ['p3', 5, 0, 0, null, []],
      ['p4', 0, 0, 0, null, []],
    ]);
  });
  it.each([
    [0, 'messages from the agents: 2 · answered: 2 · Bo, Ada'],
    [2, 'messages from the agents: 5 · answered: 0'],
  ])('person %i reads %j', (index, line) => expect(weekLine(weeks[index], t)).toBe(line));

  it('names each agent that sees the person with its mode', () => {
    const modes = [
      { account_id: 'p1', agent_id: 'ada', mode: 'draft', visible: true },
      { account_id: 'p1', agent_id: 'bo', mode: 'odd', visible: true },
      { account_id: 'p1', agent_id: 'zed', mode: 'silent', visible: false },
    ];
    expect(modesLine(modes, 'p1', agents, t)).toBe('How the agents answer them — Ada (draft) · Bo (direct)');
    expect(modesLine(modes, 'p2', agents, t)).toBeNull();
  });
});
