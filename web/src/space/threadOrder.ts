// The order of the user's threads (pins, then their own order, then the newest) and the rows a
// drag in that order saves.
import type { Id, Thread, ThreadMember } from '../backend/records';

export type OwnRows = ReadonlyMap<Id, Pick<ThreadMember, 'pinned' | 'position'>>;

/** The signed-in person's own membership row of each thread. */
export function ownRowsOf(members: readonly ThreadMember[], me: Id | null): Map<Id, ThreadMember> {
  const rows = new Map<Id, ThreadMember>();
  if (!me) return rows;
  for (const row of members) if (row.member_kind === 'human' && row.member_id === me) rows.set(row.conversation_id, row);
  return rows;
}

const pinnedIn = (own: OwnRows, id: Id) => own.get(id)?.pinned === true;
const positionIn = (own: OwnRows, id: Id): number | null => {
  const position = own.get(id)?.position;
  return typeof position === 'number' ? position : null;
};

/** Newest first, times compared as texts and a missing time as the empty text. */
export function byNewest(a: Pick<Thread, 'last_message_at'>, b: Pick<Thread, 'last_message_at'>): number {
  const x = a.last_message_at ?? '';
  const y = b.last_message_at ?? '';
  return x === y ? 0 : x < y ? 1 : -1;
}

export function compareThreads(a: Thread, b: Thread, own: OwnRows): number {
  const pinA = pinnedIn(own, a.id);
  if (pinA !== pinnedIn(own, b.id)) return pinA ? -1 : 1;
  const posA = positionIn(own, a.id);
  const posB = positionIn(own, b.id);
  if (posA !== posB) {
    if (posA === null) return 1;
    if (posB === null) return -1;
    return posA - posB;
  }
  return byNewest(a, b);
}

export function orderThreads<T extends Thread>(threads: readonly T[], members: readonly ThreadMember[], me: Id | null): T[] {
  const own = ownRowsOf(members, me);
  return [...threads].sort((a, b) => compareThreads(a, b, own));
}

export interface OwnRowChange {
  conversation_id: Id;
  pinned: boolean;
  position: number | null;
}

/**
 * The dragged thread takes the target's place and pinned state. The rows saved renumber the
 * target's section from the top down to the dragged thread, or further down to the last thread
 * that already had a place of its own, so every earlier manual order is kept.
 */
export function reorderRows(ordered: readonly Pick<Thread, 'id'>[], own: OwnRows, draggedId: Id, targetId: Id): OwnRowChange[] {
  const ids = ordered.map((thread) => thread.id);
  const from = ids.indexOf(draggedId);
  const to = ids.indexOf(targetId);
  if (from < 0 || to < 0 || draggedId === targetId) return [];
  const moved = ids.filter((id) => id !== draggedId);
  moved.splice(to, 0, draggedId);
  const pinned = pinnedIn(own, targetId);
  const section = moved.filter((id) => id === draggedId || pinnedIn(own, id) === pinned);
  let cut = section.indexOf(draggedId);
  section.forEach((id, place) => {
    if (id !== draggedId && positionIn(own, id) !== null) cut = Math.max(cut, place);
  });
  return section.slice(0, cut + 1).map((conversation_id, position) => ({ conversation_id, pinned, position }));
}
