import type { Id, Thread } from '../backend/records';

export type SpaceThread = Pick<Thread, 'id' | 'family_id' | 'muted'>;

/** Per space, the unread sum of its threads that are not muted; spaces without any are absent. */
export function spaceUnreadCounts(unread: Readonly<Record<Id, number>>, threads: readonly SpaceThread[]): Record<Id, number> {
  const sums: Record<Id, number> = {};
  for (const thread of threads) {
    const count = unread[thread.id] ?? 0;
    if (thread.muted || count <= 0) continue;
    sums[thread.family_id] = (sums[thread.family_id] ?? 0) + count;
  }
  return sums;
}
