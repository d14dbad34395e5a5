// Where a message can be forwarded or moved: agents (owner only), people, then groups.
import type { Agent, Thread, ThreadMember } from '../backend/records';

export type ForwardTarget =
  | { key: string; kind: 'agent'; agent: Agent; threadId: string | null }
  | { key: string; kind: 'person'; personId: string; name: string; threadId: string | null }
  | { key: string; kind: 'group'; thread: Thread };

export interface TargetPerson {
  account_id: string;
  name: string;
}

export interface TargetInputs {
  me: string;
  isOwner: boolean;
  agents: readonly Agent[];
  people: readonly TargetPerson[];
  threads: readonly Thread[];
  members: readonly ThreadMember[];
  /** Account ids the user may open a direct thread with. */
  openable: readonly string[];
  /** The thread the message is in. */
  from: string;
}

const membersOf = (members: readonly ThreadMember[], threadId: string) => members.filter((m) => m.conversation_id === threadId);

/** A direct thread with no agent: the first person in it other than the user. */
export function directPersonOf(thread: Thread, members: readonly ThreadMember[], me: string): string | null {
  if (thread.kind !== 'direct') return null;
  const rows = membersOf(members, thread.id);
  if (rows.some((m) => m.member_kind === 'agent')) return null;
  return rows.find((m) => m.member_kind === 'human' && m.member_id !== me)?.member_id ?? null;
}

export function agentDirectThread(agentId: string, threads: readonly Thread[], members: readonly ThreadMember[]): string | null {
  const thread = threads.find(
    (t) => t.kind === 'direct' && !t.archived_at && membersOf(members, t.id).some((m) => m.member_kind === 'agent' && m.member_id === agentId),
  );
  return thread?.id ?? null;
}

export function forwardTargets(inputs: TargetInputs, mode: 'forward' | 'move' = 'forward'): ForwardTarget[] {
  const threads = inputs.threads.filter((t) => !t.archived_at);
  const groups: ForwardTarget[] = threads
    .filter((t) => t.kind === 'group' && t.id !== inputs.from)
    .map((thread) => ({ key: `c:${thread.id}`, kind: 'group', thread }));
  if (mode === 'move') return groups;

  const agents: ForwardTarget[] = [];
  if (inputs.isOwner) {
    for (const agent of inputs.agents) {
      if (!agent.active) continue;
      const threadId = agentDirectThread(agent.id, threads, inputs.members);
      if (threadId === inputs.from) continue;
      agents.push({ key: `a:${agent.id}`, kind: 'agent', agent, threadId });
    }
  }
  const people: ForwardTarget[] = [];
  for (const person of inputs.people) {
    if (person.account_id === inputs.me) continue;
    const threadId = threads.find((t) => directPersonOf(t, inputs.members, inputs.me) === person.account_id)?.id ?? null;
    if (threadId === inputs.from) continue;
    if (!threadId && !inputs.openable.includes(person.account_id)) continue;
    people.push({ key: `p:${person.account_id}`, kind: 'person', personId: person.account_id, name: person.name, threadId });
  }
  return [...agents, ...people, ...groups];
}
