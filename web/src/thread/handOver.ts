// Handing a message over to agents the text calls in who are not in the thread.
import type { Agent, Thread } from '../backend/records';
import { agentsCalledIn } from '../pills/pills';
import { fill } from '../texts';

export interface HandOverContext {
  isOwner: boolean;
  thread: Thread;
  /** A direct thread with a person. */
  withPerson: boolean;
  /** The thread's agent members. */
  threadAgentIds: readonly string[];
  spaceAgents: readonly Agent[];
}

export type HandOver =
  | { kind: 'none' }
  /** A group asks first: invite them, or forward to their threads. */
  | { kind: 'ask'; agents: Agent[] }
  | { kind: 'hand'; agents: Agent[] };

export function handOverFor(text: string, context: HandOverContext): HandOver {
  const { thread } = context;
  if (!context.isOwner || context.withPerson) return { kind: 'none' };
  const applies = thread.kind === 'group' || (thread.kind === 'direct' && context.threadAgentIds.length === 1);
  if (!applies) return { kind: 'none' };
  const agents = agentsCalledIn(text, context.spaceAgents, context.threadAgentIds);
  if (agents.length === 0) return { kind: 'none' };
  return thread.kind === 'group' ? { kind: 'ask', agents } : { kind: 'hand', agents };
}

/** Where a handed-over copy says it comes from. */
export function handOverFrom(thread: Thread, threadWith: string): string | null {
  if (!thread.title) return null;
  return thread.kind === 'group' ? thread.title : fill(threadWith, { name: thread.title });
}
