import { describe, expect, it } from 'vitest';
import type { Agent, Person, Thread, ThreadMember } from '../backend/records';
import { collapsedRows, foldedUnread, rowLine, rowName, sidebarSections, unreadText, type SidebarRow } from './sections';
import { readSidebarState } from './sidebarState';
import { spaceMenuItems } from './spaceMenu';
import { spaceUnreadCounts } from '../space/spaceUnread';

const me = 'me';
const texts = { someone: 'Someone', group: 'Group', website: 'Website' };
const thread = (id: string, kind: string, extra: Partial<Thread> = {}): Thread => ({ id, family_id: 'f', kind, title: null, ...extra });
const member = (conversation_id: string, member_kind: string, member_id: string, extra: Partial<ThreadMember> = {}): ThreadMember => ({
  conversation_id,
  member_kind,
  member_id,
  answer_order: null,
  ...extra,
});
const agent = (id: string, first_name: string, active = true): Agent => ({ id, family_id: 'f', first_name, handle: first_name.toLowerCase(), role: `${first_name}'s role`, active });
const person = (account_id: string, first_name: string | null, is_owner = false): Person => ({ account_id, first_name, last_name: null, email: null, is_owner, scope: 'family' });

const keys = (sections: ReturnType<typeof sidebarSections>) => Object.fromEntries(sections.map((s) => [s.key, s.rows.map((r) => r.key)]));

describe('sidebarSections', () => {
  const agents = [agent('ada', 'Ada'), agent('bruno', 'Bruno'), agent('cleo', 'Cleo'), agent('old', 'Old', false)];
  const people = [person(me, 'Me', true), person('mia', 'Mia'), person('zoe', 'Zoé'), person('al', 'Al')];

  it('places each thread once and adds rows for agents and people without one', () => {
    const threads = [thread('d-ada-1', 'direct'), thread('g1', 'group'), thread('d-ada-2', 'direct'), thread('p-mia', 'direct'), thread('pub', 'public'), thread('pin-bruno', 'direct')];
    const members = [
      member('d-ada-1', 'agent', 'ada'),
      member('d-ada-2', 'agent', 'ada'),
      member('p-mia', 'human', me),
      member('p-mia', 'human', 'mia'),
      member('pub', 'agent', 'cleo'),
      member('pin-bruno', 'agent', 'bruno'),
      member('pin-bruno', 'human', me, { pinned: true }),
    ];
    const sections = sidebarSections({ threads, members, agents, me, people, reachable: people, someone: 'Someone' });
    expect(keys(sections)).toEqual({
      // A pinned direct thread puts its agent under Favourites, and no second row under Agents.
      favourites: ['pin-bruno'],
      // The second direct thread of an agent goes to Groups; inactive agents get no row.
      agents: ['d-ada-1', 'agent:cleo'],
      people: ['p-mia', 'person:al', 'person:zoe'],
      groups: ['g1', 'd-ada-2', 'pub'],
    });
  });

  it('names a person the people list does not hold "Someone"', () => {
    const threads = [thread('p-x', 'direct')];
    const members = [member('p-x', 'human', me), member('p-x', 'human', 'stranger')];
    const [, , people_] = sidebarSections({ threads, members, agents: [], me, people: [], reachable: [], someone: 'Someone' });
    expect(people_.rows.map((row) => rowName(row, texts))).toEqual(['Someone']);
  });
});

describe('rows', () => {
  const agents = [agent('ada', 'Ada'), agent('bruno', 'Bruno'), agent('cleo', 'Cleo')];
  const people = [person('mia', 'Mia'), person('gus', 'Gus')];
  const members = [
    member('g', 'agent', 'cleo'),
    member('g', 'agent', 'bruno', { answer_order: 2 }),
    member('g', 'agent', 'ada', { answer_order: 1 }),
    member('g', 'human', 'gus'),
    member('g', 'human', me),
  ];
  const row = (t: Thread, extra: Partial<Extract<SidebarRow, { kind: 'thread' }>> = {}): SidebarRow => ({ key: t.id, kind: 'thread', thread: t, agent: null, person: null, ...extra });

  it.each([
    ['a group: its people, then its agents in answer order, unordered last', row(thread('g', 'group', { title: 'Sales' })), 'Sales', 'Gus, Ada, Bruno, Cleo'],
    ['an empty group', row(thread('e', 'group')), '—', 'Group'],
    ['a public thread', row(thread('pub', 'public'), { agent: agents[0] }), 'Ada', 'Website · Ada'],
    ['a direct thread with an agent', row(thread('d', 'direct', { title: 'Ada' }), { agent: agents[0] }), 'Ada', "Ada's role"],
    ['a person-to-person thread', row(thread('p', 'direct', { title: 'x' }), { person: people[0] }), 'Mia', ''],
    ['an agent without a thread', { key: 'agent:bruno', kind: 'agent', agent: agents[1] } as SidebarRow, 'Bruno', "Bruno's role"],
    ['a person without a thread', { key: 'person:gus', kind: 'person', person: people[1] } as SidebarRow, 'Gus', ''],
  ])('%s', (_case, r, name, line) => {
    expect(rowName(r, texts)).toBe(name);
    expect(rowLine(r, members, agents, people, me, texts)).toBe(line);
  });

  it.each([
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('an unread count of %i shows as %s', (count, text) => expect(unreadText(count)).toBe(text));

  it('sums a folded section over the rows that are not muted only', () => {
    const rows = [row(thread('a', 'group', { muted: true })), row(thread('b', 'group'))];
    expect(foldedUnread(rows, { a: 4 })).toBe(0);
    expect(foldedUnread(rows, { a: 4, b: 2 })).toBe(2);
  });
});

describe('collapsedRows', () => {
  const rows = (n: number) => Array.from({ length: n }, (_, i) => ({ key: `r${i + 1}` }));
  const none = () => 0;
  it.each([
    ['7 rows show all 7', rows(7), false, none, null, 7],
    ['8 rows show 6', rows(8), false, none, null, 6],
    ['an unread 8th row shows as well', rows(8), false, (r: { key: string }) => (r.key === 'r8' ? 1 : 0), null, 7],
    ['the selected thread past 6 shows', rows(10), false, none, 'r9', 7],
    ['an expanded section shows everything', rows(10), true, none, null, 10],
  ])('%s', (_case, list, expanded, unread, selected, shown) => {
    expect(collapsedRows(list, expanded, unread, selected)).toHaveLength(shown);
  });
});

describe('reading the stored sidebar state', () => {
  it.each([
    [null, { folded: [], all: [], fullScreen: false }],
    ['{"folded":["agents","nope"],"all":["tags",3],"fullScreen":true}', { folded: ['agents'], all: ['tags'], fullScreen: true }],
    ['{"fullScreen":"yes"}', { folded: [], all: [], fullScreen: false }],
    ['{"folded":"agents"}', { folded: [], all: [], fullScreen: false }],
    ['not json', { folded: [], all: [], fullScreen: false }],
    ['[1,2]', { folded: [], all: [], fullScreen: false }],
    ['null', { folded: [], all: [], fullScreen: false }],
  ])('%s', (text, state) => {
    expect(readSidebarState(text)).toEqual(state);
  });
});

describe('spaceUnreadCounts', () => {
  it('sums the threads that are not muted, per space, leaving out spaces without any', () => {
    const threads = [
      { id: 'a', family_id: 'one', muted: false },
      { id: 'b', family_id: 'one', muted: true },
      { id: 'c', family_id: 'two', muted: false },
      { id: 'd', family_id: 'one', muted: null },
      { id: 'e', family_id: 'three', muted: false },
    ];
    expect(spaceUnreadCounts({ a: 2, b: 5, c: 1, d: 3, e: 0 }, threads)).toEqual({ one: 5, two: 1 });
  });
});

describe('the space switcher', () => {
  const space = (id: string, name: string) => ({ id, name, owner_id: 'o', created_at: '' });
  const input = { newSpace: 'New space', choose: () => {}, openNewSpace: () => {} };

  it('lists one space checked, without a badge, then "New space" below a line', () => {
    const items = spaceMenuItems({ ...input, spaces: [space('a', 'Home')], shown: 'a', unread: { a: 3 } });
    expect(items.map(({ label, checked, badge, separated }) => ({ label, checked, badge, separated }))).toEqual([
      { label: 'Home', checked: true, badge: undefined, separated: undefined },
      { label: 'New space', checked: undefined, badge: undefined, separated: true },
    ]);
  });

  it('badges the other spaces, and holds only "New space" without any', () => {
    const items = spaceMenuItems({ ...input, spaces: [space('a', 'Home'), space('b', 'Work')], shown: 'a', unread: { b: 2 } });
    expect(items.map((i) => i.badge)).toEqual([undefined, 2, undefined]);
    expect(spaceMenuItems({ ...input, spaces: [], shown: null, unread: {} }).map((i) => [i.label, i.separated])).toEqual([['New space', false]]);
  });
});
