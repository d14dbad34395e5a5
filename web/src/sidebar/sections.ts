// The sidebar's sections and rows, from the threads in thread order and the space's people.
import type { Agent, Id, Person, Thread, ThreadMember } from '../backend/records';
import { displayName } from '../faces/displayName';
import { unlistedPerson } from '../faces/threadPeople';
import type { SectionKey } from './sidebarState';
import { pageLocale } from '../locale/formatLocale';

export type SidebarRow =
  | { key: string; kind: 'thread'; thread: Thread; agent: Agent | null; person: Person | null }
  | { key: string; kind: 'agent'; agent: Agent }
  | { key: string; kind: 'person'; person: Person };

export type ThreadSectionKey = Exclude<SectionKey, 'tags'>;

export interface SidebarSectionRows {
  key: ThreadSectionKey;
  rows: SidebarRow[];
}

export const SECTION_ROWS = 6;
export const SECTION_ORDER: readonly ThreadSectionKey[] = ['favourites', 'agents', 'people', 'groups'];

const collator = new Intl.Collator(pageLocale(), { numeric: true, sensitivity: 'base' });

export interface SectionInput {
  /** The shell's threads, already in thread order. */
  threads: readonly Thread[];
  members: readonly ThreadMember[];
  /** Every agent of the space; only active ones get a row of their own. */
  agents: readonly Agent[];
  me: Id | null;
  people: readonly Person[];
  /** The people the user may open a thread with. */
  reachable: readonly Person[];
  /** The agents a row of their own may open; every active agent when absent (the owner makes a thread). */
  reachableAgents?: ReadonlySet<Id> | null;
  someone: string;
}

function membersOf(threadId: Id, members: readonly ThreadMember[]) {
  return members.filter((m) => m.conversation_id === threadId);
}

/** The first agent member (by answer order) of a direct or public thread. */
export function threadAgent(thread: Thread, members: readonly ThreadMember[], agents: readonly Agent[]): Agent | null {
  if (thread.kind !== 'direct' && thread.kind !== 'public') return null;
  const ordered = membersOf(thread.id, members)
    .filter((m) => m.member_kind === 'agent')
    .sort((a, b) => (a.answer_order ?? Infinity) - (b.answer_order ?? Infinity));
  for (const member of ordered) {
    const agent = agents.find((a) => a.id === member.member_id);
    if (agent) return agent;
  }
  return null;
}

/** The other person of a direct thread without an agent member (unlisted people still count). */
export function threadPerson(thread: Thread, members: readonly ThreadMember[], people: readonly Person[], me: Id | null): Person | null {
  if (thread.kind !== 'direct') return null;
  const own = membersOf(thread.id, members);
  if (own.some((m) => m.member_kind === 'agent')) return null;
  const other = own.find((m) => m.member_kind === 'human' && m.member_id !== me);
  return other ? (people.find((p) => p.account_id === other.member_id) ?? unlistedPerson(other.member_id)) : null;
}

export function sidebarSections(input: SectionInput): SidebarSectionRows[] {
  const { threads, members, agents, me, people, reachable, reachableAgents, someone } = input;
  const sections: Record<ThreadSectionKey, SidebarRow[]> = { favourites: [], agents: [], people: [], groups: [] };
  const placedAgents = new Set<Id>();
  const placedPeople = new Set<Id>();
  const pinned = new Set(members.filter((m) => m.member_kind === 'human' && m.member_id === me && m.pinned).map((m) => m.conversation_id));

  for (const thread of threads) {
    const agent = threadAgent(thread, members, agents);
    const person = threadPerson(thread, members, people, me);
    const row: SidebarRow = { key: thread.id, kind: 'thread', thread, agent, person };
    if (pinned.has(thread.id)) {
      sections.favourites.push(row);
      if (agent) placedAgents.add(agent.id);
      if (person) placedPeople.add(person.account_id);
    } else if (thread.kind === 'direct' && agent && !placedAgents.has(agent.id)) {
      sections.agents.push(row);
      placedAgents.add(agent.id);
    } else if (person && !placedPeople.has(person.account_id)) {
      sections.people.push(row);
      placedPeople.add(person.account_id);
    } else {
      sections.groups.push(row);
    }
  }
  const agentRows = agents
    .filter((a) => a.active && !placedAgents.has(a.id) && (!reachableAgents || reachableAgents.has(a.id)))
    .sort((a, b) => collator.compare(a.first_name, b.first_name))
    .map((agent): SidebarRow => ({ key: `agent:${agent.id}`, kind: 'agent', agent }));
  sections.agents.push(...agentRows);
  const personRows = reachable
    .filter((p) => p.account_id !== me && !placedPeople.has(p.account_id))
    .sort((a, b) => collator.compare(displayName(a, someone), displayName(b, someone)))
    .map((person): SidebarRow => ({ key: `person:${person.account_id}`, kind: 'person', person }));
  sections.people.push(...personRows);
  return SECTION_ORDER.map((key) => ({ key, rows: sections[key] }));
}

/** Rows shown in an unfolded section: a single hidden row is never hidden. */
export function collapsedRows<R extends { key: string }>(rows: readonly R[], expanded: boolean, unreadOf: (row: R) => number, selectedKey: string | null): R[] {
  if (expanded || rows.length <= SECTION_ROWS + 1) return [...rows];
  return rows.filter((row, i) => i < SECTION_ROWS || unreadOf(row) > 0 || row.key === selectedKey);
}

export interface RowTexts {
  someone: string;
  group: string;
  website: string;
}

export function rowName(row: SidebarRow, texts: RowTexts): string {
  if (row.kind === 'person') return displayName(row.person, texts.someone);
  if (row.kind === 'agent') return row.agent.first_name || '—';
  if (row.person) return displayName(row.person, texts.someone);
  return row.thread.title?.trim() || row.agent?.first_name || '—';
}

/** Its people, then its agents in answer order (without an order last), else "Group". */
export function groupLine(thread: Thread, members: readonly ThreadMember[], agents: readonly Agent[], people: readonly Person[], me: Id | null, texts: RowTexts): string {
  const own = membersOf(thread.id, members);
  const names = own
    .filter((m) => m.member_kind === 'human' && m.member_id !== me)
    .map((m) => people.find((p) => p.account_id === m.member_id))
    .filter((p): p is Person => !!p)
    .map((p) => displayName(p, texts.someone));
  const agentNames = own
    .filter((m) => m.member_kind === 'agent')
    .sort((a, b) => (a.answer_order ?? Infinity) - (b.answer_order ?? Infinity))
    .map((m) => agents.find((a) => a.id === m.member_id)?.first_name)
    .filter((name): name is string => !!name);
  const all = [...names, ...agentNames];
  return all.length ? all.join(', ') : texts.group;
}

export function rowLine(row: SidebarRow, members: readonly ThreadMember[], agents: readonly Agent[], people: readonly Person[], me: Id | null, texts: RowTexts): string {
  if (row.kind === 'person') return '';
  if (row.kind === 'agent') return row.agent.role ?? '';
  const { thread, agent } = row;
  if (thread.kind === 'group') return groupLine(thread, members, agents, people, me, texts);
  if (thread.kind === 'public') return `${texts.website} · ${agent?.first_name ?? ''}`.trim();
  if (row.person) return '';
  return agent?.role ?? '';
}

/** "99+" above 99. */
export function unreadText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

/** A folded section's badge: the unread sum over its rows that are not muted. */
export function foldedUnread(rows: readonly SidebarRow[], unread: Readonly<Record<Id, number>>): number {
  let sum = 0;
  for (const row of rows) if (row.kind === 'thread' && !row.thread.muted) sum += unread[row.thread.id] ?? 0;
  return sum;
}
