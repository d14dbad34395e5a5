// Small rules of the shell: the badge count and the thread opened by itself.
import type { Id, Thread } from '../backend/records';

/** The unread sum over the shell's threads that are not muted. */
export function badgeCount(threads: readonly Thread[], unread: Readonly<Record<Id, number>>): number {
  let sum = 0;
  for (const thread of threads) if (!thread.muted) sum += unread[thread.id] ?? 0;
  return sum;
}

export interface FirstThreadInput {
  loaded: boolean;
  signedIn: boolean;
  /** The shell's threads in thread order. */
  ordered: readonly Pick<Thread, 'id'>[];
  current: Id | null;
  narrow: boolean;
}

/**
 * Once per space: undefined while it cannot be decided yet; otherwise the thread to open (or
 * null for none), after which it is not tried again for that space.
 */
export function firstThread({ loaded, signedIn, ordered, current, narrow }: FirstThreadInput): Id | null | undefined {
  if (!loaded || !signedIn || ordered.length === 0) return undefined;
  if (narrow || ordered.some((t) => t.id === current)) return null;
  return ordered[0].id;
}
