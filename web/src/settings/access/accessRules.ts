// The rules of the access tab, the rules tab and the reply-mode grid, as pure functions.
import type { Agent, Person, Space, Thread, ThreadMember } from '../../backend/records';
import { normalizeLevel, normalizeReplyMode, type ClearanceLevel, type ReplyMode } from '../../wording';
import type { GrantRow } from '../settingsRows';

export interface AccessRow {
  id: string;
  name: string;
  kind: string;
  home: boolean;
  member: boolean;
  automatic: boolean;
  locked: boolean;
}

const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name);

function agentMembers(members: readonly ThreadMember[], threadId: string): ThreadMember[] {
  return members.filter((row) => row.conversation_id === threadId && row.member_kind === 'agent');
}

/** A thread's name for the access rows: its title, else its first listed agent, else "Group". */
function rowName(thread: Thread, members: readonly ThreadMember[], agents: readonly Agent[], groupText: string): string {
  if (thread.title) return thread.title;
  if (thread.kind === 'direct') {
    for (const row of agentMembers(members, thread.id)) {
      const agent = agents.find((candidate) => candidate.id === row.member_id);
      if (agent) return agent.first_name;
    }
  }
  return groupText;
}

/** Is this the agent's own direct thread: a direct thread with no person but the owner and it alone as agent? */
function ownDirect(thread: Thread, members: readonly ThreadMember[], agentId: string): boolean {
  if (thread.kind !== 'direct') return false;
  const agentRows = agentMembers(members, thread.id);
  return agentRows.length === 1 && agentRows[0].member_id === agentId;
}

export function agentThreadRows(agentId: string, threads: readonly Thread[], members: readonly ThreadMember[], agents: readonly Agent[], groupText: string): AccessRow[] {
  return threads
    .filter((thread) => !thread.archived_at)
    .map((thread) => {
      const membership = members.find((row) => row.conversation_id === thread.id && row.member_kind === 'agent' && row.member_id === agentId);
      return {
        id: thread.id,
        name: rowName(thread, members, agents, groupText),
        kind: thread.kind,
        home: Boolean(thread.home),
        member: Boolean(membership),
        automatic: Boolean(membership?.automatic),
        locked: ownDirect(thread, members, agentId),
      };
    });
}

/** The threads the agent is in (direct first, each kind by name) and every group by name. */
export function accessSections(rows: readonly AccessRow[]): { threads: AccessRow[]; groups: AccessRow[] } {
  const threads = rows.filter((row) => row.member).sort((a, b) => (a.kind === 'direct' ? 0 : 1) - (b.kind === 'direct' ? 0 : 1) || byName(a, b));
  const groups = rows.filter((row) => row.kind === 'group').sort(byName);
  return { threads, groups };
}

/** Grants in force of an agent, newest first. */
export function activeGrantsOf(grants: readonly GrantRow[], agentId: string): GrantRow[] {
  return grants
    .filter((grant) => grant.agent_id === agentId && !grant.revoked_at)
    .sort((a, b) => String(b.created_at ?? '').localeCompare(String(a.created_at ?? '')));
}

/** The thread's agents in answer order (no order counts as 99), with or without this agent. */
export function agentsAfterSwitch(members: readonly ThreadMember[], threadId: string, agentId: string, on: boolean): string[] {
  const order = (row: ThreadMember) => row.answer_order ?? 99;
  const others = agentMembers(members, threadId)
    .filter((row) => row.member_id !== agentId)
    .sort((a, b) => order(a) - order(b))
    .map((row) => row.member_id);
  return on ? [...others, agentId] : others;
}

// Rules

export interface SpaceRule {
  id: string;
  content: string;
  agent_id: string | null;
  account_id: string | null;
  conversation_id: string | null;
  importance: number;
  active: boolean;
  created_at: string;
}

/** Active rules, the most important first, then the oldest first. */
export function rulesInForce(rules: readonly SpaceRule[]): SpaceRule[] {
  return rules.filter((rule) => rule.active !== false).sort((a, b) => b.importance - a.importance || a.created_at.localeCompare(b.created_at));
}

export type RuleReach = { kind: 'everyone' } | { kind: 'person'; id: string } | { kind: 'thread'; id: string };

export function ruleTargetKey(reach: RuleReach): string {
  return reach.kind === 'everyone' ? '' : `${reach.kind}:${reach.id}`;
}

export function ruleReachOf(key: string): RuleReach {
  const match = /^(person|thread):(.+)$/.exec(key);
  return match ? { kind: match[1] as 'person' | 'thread', id: match[2] } : { kind: 'everyone' };
}

// Reply modes

export interface ReplyModeRow {
  account_id: string;
  agent_id: string;
  mode: string | null;
  visible: boolean;
}

export interface ReplyModeGrid {
  people: Person[];
  agents: Agent[];
  /** The mode of an agent for a person; none where the agent does not see them. */
  cell(accountId: string, agentId: string): ReplyMode | null;
}

export function replyModeGrid(rows: readonly ReplyModeRow[], people: readonly Person[], agents: readonly Agent[]): ReplyModeGrid {
  const modes = new Map<string, ReplyMode | null>();
  for (const row of rows) modes.set(`${row.account_id} ${row.agent_id}`, row.visible ? normalizeReplyMode(row.mode) : null);
  const shownPeople = people.filter((person) => !person.is_owner && rows.some((row) => row.account_id === person.account_id));
  const shownAgents = agents.filter((agent) => agent.active && shownPeople.some((person) => modes.get(`${person.account_id} ${agent.id}`)));
  return { people: shownPeople, agents: shownAgents, cell: (accountId, agentId) => modes.get(`${accountId} ${agentId}`) ?? null };
}

// Arrival

export type AgentPowersValue = 'web' | 'team';

export function normalizePowers(value: unknown): AgentPowersValue {
  return value === 'team' ? 'team' : 'web';
}

export interface Arrival {
  replyMode: ReplyMode;
  powers: AgentPowersValue;
  clearance: ClearanceLevel;
}

/**
 * What a newcomer starts with; none on a back end without the feature. An unknown reply mode
 * reads as the grid reads it, direct: the back end holds an answer only for exactly "draft" and
 * keeps quiet only for exactly "silent", so anything else is in fact answered directly.
 */
export function arrivalOf(space: Space | null): Arrival | null {
  if (!space || !Object.hasOwn(space, 'arrival_reply_mode')) return null;
  return {
    replyMode: normalizeReplyMode(space.arrival_reply_mode),
    powers: normalizePowers(space.arrival_agent_powers),
    clearance: normalizeLevel(space.arrival_clearance),
  };
}
