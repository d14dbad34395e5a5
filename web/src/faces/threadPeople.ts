// Who a thread is with, from its membership rows and the space's people.
import type { Id, Person, Thread, ThreadMember } from '../backend/records';
import { displayName } from './displayName';

/** A member the people list does not hold: no names, no address, not the owner, no scope. */
export function unlistedPerson(accountId: Id): Person {
  return { account_id: accountId, first_name: null, last_name: null, email: null, is_owner: false, scope: null };
}

/** For a direct thread without an agent: the first human member other than `me`. */
export function directThreadPerson(
  thread: Pick<Thread, 'id' | 'kind'>,
  members: readonly ThreadMember[],
  people: readonly Person[],
  me: Id | null,
): Person | null {
  if (thread.kind !== 'direct') return null;
  const own = members.filter((m) => m.conversation_id === thread.id);
  if (own.some((m) => m.member_kind === 'agent')) return null;
  const other = own.find((m) => m.member_kind === 'human' && m.member_id !== me);
  if (!other) return null;
  return people.find((p) => p.account_id === other.member_id) ?? unlistedPerson(other.member_id);
}

export function personThreadTitle(thread: Pick<Thread, 'id' | 'kind' | 'title'>, members: readonly ThreadMember[], people: readonly Person[], me: Id | null): string | null {
  const person = directThreadPerson(thread, members, people, me);
  return (person && displayName(person, '')) || thread.title;
}

/** The owner and the thread's human members, owner first; nobody unless there are two. */
export function threadPeople(threadId: Id, members: readonly ThreadMember[], people: readonly Person[]): Person[] {
  const humans = new Set(members.filter((m) => m.conversation_id === threadId && m.member_kind === 'human').map((m) => m.member_id));
  const owner = people.filter((p) => p.is_owner);
  const others = people.filter((p) => !p.is_owner && humans.has(p.account_id));
  const list = [...owner, ...others];
  return list.length >= 2 ? list : [];
}

export function reachablePeople(people: readonly Person[], me: Id | null, all: boolean, ownerOnly: boolean): Person[] {
  if (all) return people.filter((p) => p.account_id !== me);
  if (ownerOnly) return people.filter((p) => p.is_owner && p.account_id !== me);
  return [];
}
