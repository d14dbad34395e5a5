// The rules of the supervision feed: which threads are watched, the search pattern, how a
// message reads as an entry, the week's figures per person and how live inserts are merged.
import type { Agent, Thread, ThreadMember } from '../backend/records';
import { replyDraftOf, shortText } from '../wording';

export type Scope = 'all' | 'internal' | 'public';

export function supervisedThreads(threads: readonly Thread[], members: readonly ThreadMember[], agentId: string | null, scope: Scope, personId: string | null): string[] {
  const isMember = (threadId: string, kind: string, id: string) => members.some((row) => row.conversation_id === threadId && row.member_kind === kind && row.member_id === id);
  return threads
    .filter((thread) => (scope === 'public' ? thread.kind === 'public' : scope === 'internal' ? thread.kind !== 'public' : true))
    .filter((thread) => !agentId || isMember(thread.id, 'agent', agentId))
    .filter((thread) => !personId || isMember(thread.id, 'human', personId))
    .map((thread) => thread.id);
}

/** Words as an ilike pattern; the characters that pattern or filter syntax would read become spaces. */
export function searchPattern(words: string): string | null {
  const plain = words.replace(/[,()%*_\\:"']/g, ' ').replace(/\s+/g, ' ').trim();
  return plain ? `%${plain}%` : null;
}

export interface FeedMessage {
  id: string;
  conversation_id: string;
  sender_kind: string;
  sender_id: string | null;
  kind: string;
  body: string | null;
  transcript?: string | null;
  card?: unknown;
  created_at: string;
}

export interface SupervisionEntry {
  id: string;
  at: string;
  conversation: Thread | null;
  sender: string;
  senderId: string | null;
  agent: Agent | null;
  kind: string;
  text: string | null;
  /** The card's title, for a card that is not a held draft. */
  proposed: string | null;
  heldFor: string | null;
}

function cardTitle(card: unknown): string | null {
  if (card === null || typeof card !== 'object') return null;
  const title = (card as { title?: unknown }).title;
  return typeof title === 'string' ? title : null;
}

export function supervisionEntry(message: FeedMessage, threads: readonly Thread[], agents: readonly Agent[]): SupervisionEntry {
  const heldFor = message.kind === 'card' ? replyDraftOf(message.card) : null;
  const isCard = message.kind === 'card';
  const text = heldFor
    ? shortText(message.body, 220)
    : isCard
      ? shortText(cardTitle(message.card), 140)
      : shortText(message.body || message.transcript, 220);
  return {
    id: message.id,
    at: message.created_at,
    conversation: threads.find((thread) => thread.id === message.conversation_id) ?? null,
    sender: message.sender_kind,
    senderId: message.sender_id,
    agent: message.sender_kind === 'agent' ? (agents.find((agent) => agent.id === message.sender_id) ?? null) : null,
    kind: message.kind,
    text,
    proposed: isCard && !heldFor ? text : null,
    heldFor,
  };
}

/** The entries newest first, one per id, at most `limit`. */
export function mergeFeed<T extends { id: string; created_at: string }>(lists: readonly (readonly T[])[], limit = 100): T[] {
  const byId = new Map<string, T>();
  for (const list of lists) for (const item of list) if (!byId.has(item.id)) byId.set(item.id, item);
  return [...byId.values()].sort((a, b) => b.created_at.localeCompare(a.created_at) || b.id.localeCompare(a.id)).slice(0, limit);
}

/** A person's feed: what the agents sent, and how many answers are held for them. */
export function personFeed(entries: readonly SupervisionEntry[], personId: string): { entries: SupervisionEntry[]; held: number } {
  return { entries: entries.filter((entry) => entry.sender === 'agent'), held: entries.filter((entry) => entry.heldFor === personId).length };
}

export interface WeekRow {
  account_id: string;
  agent_id: string;
  said: number;
  answered: number;
  held: number;
  last_at: string | null;
}

export interface PersonWeek {
  accountId: string;
  said: number;
  answered: number;
  held: number;
  lastAt: string | null;
  agents: Agent[];
}

export function weekByPerson(rows: readonly WeekRow[], agents: readonly Agent[]): PersonWeek[] {
  const people = new Map<string, PersonWeek & { weights: Map<string, number> }>();
  for (const row of rows) {
    const person = people.get(row.account_id) ?? { accountId: row.account_id, said: 0, answered: 0, held: 0, lastAt: null, agents: [], weights: new Map() };
    const said = Number(row.said) || 0;
    const held = Number(row.held) || 0;
    person.said += said;
    person.answered += Number(row.answered) || 0;
    person.held += held;
    if (row.last_at && (!person.lastAt || row.last_at > person.lastAt)) person.lastAt = row.last_at;
    if (said + held > 0) person.weights.set(row.agent_id, (person.weights.get(row.agent_id) ?? 0) + said + held);
    people.set(row.account_id, person);
  }
  return [...people.values()]
    .map(({ weights, ...person }) => ({
      ...person,
      agents: [...weights.entries()]
        .sort((a, b) => b[1] - a[1])
        .map(([id]) => agents.find((agent) => agent.id === id))
        .filter((agent): agent is Agent => agent !== undefined),
    }))
    .sort((a, b) => Number(b.held > 0) - Number(a.held > 0) || b.said - a.said || a.accountId.localeCompare(b.accountId));
}
