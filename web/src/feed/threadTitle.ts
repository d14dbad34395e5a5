// A thread's name as feeds and search rows show it.
import type { Id, Thread } from '../backend/records';
import { directThreadPerson, displayName } from '../faces';
import type { SpaceState } from '../space/types';

/** The thread's title, or the other person's name for a direct thread; null when unknown. */
export function threadTitle(id: Id, space: Pick<SpaceState, 'conversations' | 'members' | 'people' | 'me'>, threads: readonly Thread[] = []): string | null {
  const thread = threads.find((t) => t.id === id) ?? space.conversations.find((t) => t.id === id);
  if (!thread) return null;
  const person = directThreadPerson(thread, space.members, space.people, space.me);
  return (person && displayName(person, '')) || thread.title || null;
}
