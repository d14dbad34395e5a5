// Which direct thread with one agent or one person to show. The shell shows no archived
// thread, and only the owner may bring one back: for anyone else an archived direct thread is
// left archived and a new one is made.
import type { Id, Thread } from '../backend/records';

export type DirectChoice = { kind: 'open'; id: Id } | { kind: 'restore'; id: Id } | { kind: 'make' };

/** `threads`: the direct threads with that agent or person, in the space's order. */
export function directChoice(threads: readonly Pick<Thread, 'id' | 'archived_at'>[], isOwner: boolean): DirectChoice {
  const live = threads.find((t) => !t.archived_at);
  if (live) return { kind: 'open', id: live.id };
  if (isOwner && threads.length > 0) return { kind: 'restore', id: threads[0].id };
  return { kind: 'make' };
}
