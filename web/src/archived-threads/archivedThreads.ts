// Archived threads reached by a click: the shell lists none of them, so a click that lands on
// one (a search hit, a notification, an agent whose threads are all archived, an older back
// end's answer) shows that it is archived instead of showing nothing.
import type { Agent, Id, Person, Thread, ThreadMember } from '../backend/records';
import { personThreadTitle } from '../faces/threadPeople';
import { threadAgent } from '../sidebar/sections';

/** The window's thread when it is an archived thread of the space; a pending archive is not. */
export function archivedNavigation(conversations: readonly Thread[], navigation: Id | null, pending: Id | null): Thread | null {
  if (!navigation || navigation === pending) return null;
  const thread = conversations.find((t) => t.id === navigation);
  return thread?.archived_at ? thread : null;
}

const holdsAgent = (threadId: Id, members: readonly ThreadMember[], agentId: Id) =>
  members.some((m) => m.conversation_id === threadId && m.member_kind === 'agent' && m.member_id === agentId);

/**
 * What an agent row opens for someone other than the owner: the first listed thread with that
 * agent (`ordered`: the shell's threads in thread order), else its most recently archived one.
 */
export function memberAgentThread(ordered: readonly Thread[], conversations: readonly Thread[], members: readonly ThreadMember[], agentId: Id): Id | null {
  const listed = ordered.find((t) => holdsAgent(t.id, members, agentId));
  if (listed) return listed.id;
  const archived = conversations
    .filter((t) => t.archived_at && holdsAgent(t.id, members, agentId))
    .sort((a, b) => (b.archived_at ?? '').localeCompare(a.archived_at ?? ''));
  return archived[0]?.id ?? null;
}

/**
 * The agents that get a row of their own: the owner reaches every agent (a direct thread is
 * made); anyone else only those of a thread of theirs, as they make no direct thread with one.
 */
export function reachableAgents(conversations: readonly Thread[], members: readonly ThreadMember[], isOwner: boolean): ReadonlySet<Id> | null {
  if (isOwner) return null;
  const threads = new Set(conversations.map((t) => t.id));
  return new Set(members.filter((m) => m.member_kind === 'agent' && threads.has(m.conversation_id)).map((m) => m.member_id));
}

/** The archived thread's name: the other person, its title, its agent, else the group text. */
export function archivedTitle(thread: Thread, members: readonly ThreadMember[], people: readonly Person[], agents: readonly Agent[], me: Id | null, group: string): string {
  return personThreadTitle(thread, members, people, me)?.trim() || threadAgent(thread, members, agents)?.first_name || group;
}
