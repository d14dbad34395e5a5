// How the rows of the "family" channel change the space data. Pure: each answers the new value,
// or the same object when nothing changed.
import type { Id, Thread, ThreadMember } from '../backend/records';
import { byNewest } from './threadOrder';

export interface RowChange<T> {
  eventType: 'INSERT' | 'UPDATE' | 'DELETE' | string;
  new: Partial<T>;
  old: Partial<T>;
}

export function applyThreadChange(threads: readonly Thread[], change: RowChange<Thread>, familyId: Id | null): readonly Thread[] {
  if (change.eventType === 'DELETE') {
    const id = change.old.id;
    return threads.some((t) => t.id === id) ? threads.filter((t) => t.id !== id) : threads;
  }
  const row = change.new;
  if (!row.id || row.family_id !== familyId) return threads;
  const at = threads.findIndex((t) => t.id === row.id);
  const next = at < 0 ? [row as Thread, ...threads] : threads.map((t, i) => (i === at ? { ...t, ...row } : t));
  return [...next].sort(byNewest);
}

interface MessageRow {
  conversation_id?: Id;
  sender_kind?: string;
  sender_id?: Id | null;
}

/** Every message but the user's own raises its thread's count, in any space. */
export function applyMessageInsert(unread: Readonly<Record<Id, number>>, row: MessageRow, me: Id | null): Readonly<Record<Id, number>> {
  if (!row.conversation_id) return unread;
  if (row.sender_kind === 'human' && (!row.sender_id || row.sender_id === me)) return unread;
  return { ...unread, [row.conversation_id]: (unread[row.conversation_id] ?? 0) + 1 };
}

const sameMember = (a: Partial<ThreadMember>, b: Partial<ThreadMember>) =>
  a.conversation_id === b.conversation_id && a.member_kind === b.member_kind && a.member_id === b.member_id;

export interface MemberChangeResult {
  members: readonly ThreadMember[];
  /** The user was added to a thread this space does not hold yet: load everything again. */
  reload: boolean;
  /** A person's row changed: the unread counts may have. */
  rereadUnread: boolean;
}

/** Rows of threads of other spaces are never taken into this space's members. */
export function applyMemberChange(
  members: readonly ThreadMember[],
  change: RowChange<ThreadMember>,
  threadIds: ReadonlySet<Id>,
  me: Id | null,
): MemberChangeResult {
  const deleted = change.eventType === 'DELETE';
  const row = deleted ? change.old : change.new;
  const human = row.member_kind === 'human';
  if (deleted) {
    const next = members.some((m) => sameMember(m, row)) ? members.filter((m) => !sameMember(m, row)) : members;
    return { members: next, reload: false, rereadUnread: human };
  }
  const known = row.conversation_id !== undefined && threadIds.has(row.conversation_id);
  if (change.eventType === 'INSERT' && human && row.member_id === me && !known) return { members, reload: true, rereadUnread: false };
  if (!known) return { members, reload: false, rereadUnread: human };
  const at = members.findIndex((m) => sameMember(m, row));
  const next = at < 0 ? [...members, row as ThreadMember] : members.map((m, i) => (i === at ? { ...m, ...row } : m));
  return { members: next, reload: false, rereadUnread: human };
}

/** A change of the lists the channel keeps, kept while a read of them is out. */
export type ListChange =
  | { table: 'conversations'; change: RowChange<Thread> }
  | { table: 'conversation_members'; change: RowChange<ThreadMember> };

export interface SpaceLists {
  conversations: readonly Thread[];
  members: readonly ThreadMember[];
}

/**
 * A read of the lists with the changes the channel brought while it was out played over it, in
 * order: the read may answer from before them, and the changes come in commit order, so the
 * replay ends where the channel left off.
 */
export function replayedLists(read: SpaceLists, changes: readonly ListChange[], familyId: Id | null, me: Id | null): SpaceLists {
  return changes.reduce<SpaceLists>((lists, entry) => {
    if (entry.table === 'conversations') return { ...lists, conversations: applyThreadChange(lists.conversations, entry.change, familyId) };
    const ids = new Set(lists.conversations.map((t) => t.id));
    return { ...lists, members: applyMemberChange(lists.members, entry.change, ids, me).members };
  }, read);
}
