import type { Person } from '../backend/records';
import { displayName } from '../faces';
import { fill, type Texts } from '../texts';
import { normalizeReplyMode } from '../wording';
import type { ReplyModeRow } from '../settings/access/accessRules';
import { replyModeName } from '../settings/access/replyModeTexts';
import type { Agent } from '../backend/records';
import type { PersonWeek } from './supervisionRules';

/** "messages from the agents: 4 · answered: 3 · Ada, Bruno". */
export function weekLine(week: PersonWeek, texts: Texts): string {
  const names = week.agents.map((agent) => agent.first_name).join(', ');
  return [fill(texts.supervisionWeekSaid, { count: week.said }), fill(texts.supervisionWeekAnswered, { count: week.answered }), names || null].filter(Boolean).join(' · ');
}

export function weekName(week: PersonWeek, people: readonly Person[], texts: Texts): string {
  const person = people.find((candidate) => candidate.account_id === week.accountId);
  return person ? displayName(person, texts.someone) : texts.someone;
}

/** "How the agents answer them — Ada (draft) · Bruno (direct)", or none without a mode. */
export function modesLine(rows: readonly ReplyModeRow[], personId: string, agents: readonly Agent[], texts: Texts): string | null {
  const parts = rows
    .filter((row) => row.account_id === personId && row.visible)
    .map((row) => {
      const agent = agents.find((candidate) => candidate.id === row.agent_id);
      return agent ? `${agent.first_name} (${replyModeName(normalizeReplyMode(row.mode), texts).toLowerCase()})` : null;
    })
    .filter(Boolean);
  return parts.length ? fill(texts.supervisionModes, { modes: parts.join(' · ') }) : null;
}
