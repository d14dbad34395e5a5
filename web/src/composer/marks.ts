// The words of a message that decide who answers, and the order in which the answering agents
// are shown.
import type { Agent, Id } from '../backend/records';
import { fold, foldText } from './fold';

export interface Range {
  start: number;
  end: number;
}

export type AnswerRule = 'mention' | 'all' | 'order' | string;

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/** Where a name stands as a word of the folded text, optionally after "@". */
function occurrences(folded: string, name: string): { start: number; end: number; at: boolean }[] {
  const found: { start: number; end: number; at: boolean }[] = [];
  if (!name) return found;
  for (let from = folded.indexOf(name); from >= 0; from = folded.indexOf(name, from + 1)) {
    const end = from + name.length;
    if (from > 0 && LETTER_OR_DIGIT.test(folded[from - 1])) continue;
    if (end < folded.length && LETTER_OR_DIGIT.test(folded[end])) continue;
    const at = from > 0 && folded[from - 1] === '@';
    found.push({ start: at ? from - 1 : from, end, at });
  }
  return found;
}

/**
 * "mention": the answering agents' handles and first names; "all": "@all" and the space's name,
 * the name only with "@" or at the very start of the text; other rules mark nothing.
 */
export function markedRanges(text: string, rule: AnswerRule | null, agents: readonly Pick<Agent, 'handle' | 'first_name'>[], spaceName: string): Range[] {
  const folded = foldText(text);
  const ranges: Range[] = [];
  if (rule === 'mention') {
    const names = new Set(agents.flatMap((a) => [fold(a.handle), fold(a.first_name)]).filter(Boolean));
    for (const name of names) for (const o of occurrences(folded, name)) ranges.push(o);
  } else if (rule === 'all') {
    for (const o of occurrences(folded, 'all')) if (o.at) ranges.push(o);
    const space = fold(spaceName.trim());
    if (space) for (const o of occurrences(folded, space)) if (o.at || o.start === 0) ranges.push(o);
  }
  ranges.sort((a, b) => a.start - b.start || b.end - a.end);
  // Overlapping names (a handle inside a longer first name) draw once.
  return ranges.filter((r, i) => !ranges.slice(0, i).some((o) => o.start <= r.start && o.end >= r.end)).map(({ start, end }) => ({ start, end }));
}

/** Named first come first, then by answer order (none last), then by handle. */
export function orderAnswering<T extends Pick<Agent, 'id' | 'handle' | 'first_name'>>(agents: readonly T[], text: string, answerOrder: ReadonlyMap<Id, number | null>): T[] {
  const folded = foldText(text);
  const firstNamed = (agent: T) => {
    const spots = [fold(agent.handle), fold(agent.first_name)].flatMap((name) => occurrences(folded, name).map((o) => o.start));
    return spots.length ? Math.min(...spots) : Number.POSITIVE_INFINITY;
  };
  const order = (agent: T) => answerOrder.get(agent.id) ?? Number.POSITIVE_INFINITY;
  return [...agents].sort((a, b) => firstNamed(a) - firstNamed(b) || order(a) - order(b) || a.handle.localeCompare(b.handle));
}
