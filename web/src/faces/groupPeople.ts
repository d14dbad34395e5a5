// The people a group can hold, and what a change of its people adds and removes.
import type { Id, Person, ThreadMember } from '../backend/records';
import { displayName } from './displayName';
import { pageLocale } from '../locale/formatLocale';

const collator = new Intl.Collator(pageLocale(), { numeric: true, sensitivity: 'base' });

/** Everyone but the owner, by name. */
export function nonOwnerPeople(people: readonly Person[]): Person[] {
  return people.filter((person) => !person.is_owner).sort((a, b) => collator.compare(displayName(a, ''), displayName(b, '')));
}

/** The ids of the space's people who are human members of the thread. */
export function groupPersonIds(threadId: Id, members: readonly ThreadMember[], people: readonly Person[]): Id[] {
  const humans = new Set(members.filter((m) => m.conversation_id === threadId && m.member_kind === 'human').map((m) => m.member_id));
  return people.filter((person) => humans.has(person.account_id)).map((person) => person.account_id);
}

export function listDiff(before: readonly Id[], after: readonly Id[]): { added: Id[]; removed: Id[] } {
  const was = new Set(before);
  const now = new Set(after);
  return { added: after.filter((id) => !was.has(id)), removed: before.filter((id) => !now.has(id)) };
}
