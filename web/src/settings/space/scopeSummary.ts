// What an invitation or a person reaches: the groups by title and the agents who answer there.
import { joinNames, fill, type Texts } from '../../texts';
import type { RosterMember } from '../../faces/peopleRows';
import { pageLocale } from '../../locale/formatLocale';

interface TitledThread {
  id: string;
  kind: string;
  title: string | null;
}

interface NamedAgent {
  id: string;
  first_name: string;
}

export function scopeSummary(groupIds: readonly string[], threads: readonly TitledThread[], members: readonly RosterMember[], agents: readonly NamedAgent[]) {
  const chosen = threads.filter((thread) => groupIds.includes(thread.id) && thread.kind === 'group');
  const groups = chosen.map((thread) => thread.title?.trim()).filter((title): title is string => Boolean(title));
  const agentIds = new Set(members.filter((m) => m.member_kind === 'agent' && chosen.some((t) => t.id === m.conversation_id)).map((m) => m.member_id));
  return { groups, agents: agents.filter((agent) => agentIds.has(agent.id)).map((agent) => agent.first_name) };
}

/** "will see every agent and every group of Maison." or "will see Projects, with Ada." */
export function scopeLine(
  whole: boolean,
  spaceName: string,
  groupIds: readonly string[],
  threads: readonly TitledThread[],
  members: readonly RosterMember[],
  agents: readonly NamedAgent[],
  texts: Texts,
): string {
  if (whole) return fill(texts.scopeFamily, { family: spaceName });
  const { groups, agents: names } = scopeSummary(groupIds, threads, members, agents);
  const groupText = joinNames(groups, texts.and);
  return names.length ? fill(texts.scopeGroups, { groups: groupText, agents: joinNames(names, texts.and) }) : fill(texts.scopeGroupsNoAgent, { groups: groupText });
}

/** "3 December": the day and the month's long name. */
export function dayAndMonth(iso: string, locale: string = pageLocale()): string {
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'long' }).format(new Date(iso));
}
