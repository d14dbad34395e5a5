// Mention pills: "@" and a name of an agent or a person of the space, found in a text. Tag pills
// join this set when tags are read in texts; until then a set holds mentions only.

import type { Agent } from '../backend/records';

export type PillKind = 'agent' | 'person' | 'tag';

export interface PillEntry {
  kind: PillKind;
  id: string;
  label: string;
  /** Lower-case names a mention may use (mentions only). */
  names: string[];
}

export interface PillSet {
  list: PillEntry[];
  /** Every name of every mention target, longest first. */
  names: { name: string; target: PillEntry }[];
}

export interface MentionPerson {
  account_id: string;
  first_name: string | null;
  label: string;
}

export const pillKey = (pill: Pick<PillEntry, 'kind' | 'id'>) => `${pill.kind}:${pill.id}`;

function cleanNames(names: (string | null | undefined)[]): string[] {
  const out: string[] = [];
  for (const raw of names) {
    const name = (raw ?? '').trim().toLowerCase();
    if (name && !out.includes(name)) out.push(name);
  }
  return out;
}

/** Agents by handle and first name, people by first name; a target without names is left out. */
export function mentionTargets(agents: readonly Agent[], people: readonly MentionPerson[]): PillEntry[] {
  const targets: PillEntry[] = [
    ...agents.map((a) => ({ kind: 'agent' as const, id: a.id, label: a.first_name, names: cleanNames([a.handle, a.first_name]) })),
    ...people.map((p) => ({ kind: 'person' as const, id: p.account_id, label: p.label, names: cleanNames([p.first_name]) })),
  ];
  return targets.filter((t) => t.names.length > 0);
}

export function pillSet(targets: readonly PillEntry[]): PillSet {
  const names = targets.flatMap((target) => target.names.map((name) => ({ name, target })));
  names.sort((a, b) => b.name.length - a.name.length);
  return { list: [...targets], names };
}

export const EMPTY_PILLS: PillSet = { list: [], names: [] };

export interface Segment {
  text: string;
  pill?: PillEntry;
}

interface Hit {
  start: number;
  end: number;
  pill: PillEntry;
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/** "@" plus the longest name of the set that the text goes on with, not inside a word. */
export function mentionsIn(text: string, set: PillSet): Hit[] {
  if (set.names.length === 0 || !text.includes('@')) return [];
  const hits: Hit[] = [];
  let from = 0;
  for (;;) {
    const at = text.indexOf('@', from);
    if (at < 0) return hits;
    from = at + 1;
    if (at > 0 && LETTER_OR_DIGIT.test(text[at - 1])) continue;
    const rest = text.slice(at + 1).toLowerCase();
    const found = set.names.find(({ name }) => rest.startsWith(name) && !LETTER_OR_DIGIT.test(rest.charAt(name.length)));
    if (!found) continue;
    const end = at + 1 + found.name.length;
    hits.push({ start: at, end, pill: found.target });
    from = end;
  }
}

/** The text cut into plain and pill segments. */
export function segments(text: string, set: PillSet): Segment[] {
  const hits = mentionsIn(text, set);
  if (hits.length === 0) return [{ text }];
  const out: Segment[] = [];
  let at = 0;
  for (const hit of hits) {
    if (hit.start > at) out.push({ text: text.slice(at, hit.start) });
    out.push({ text: text.slice(hit.start, hit.end), pill: hit.pill });
    at = hit.end;
  }
  if (at < text.length) out.push({ text: text.slice(at) });
  return out;
}

/** The space's active agents a text calls in with "@" that are not among the given members. */
export function agentsCalledIn(text: string, agents: readonly Agent[], memberIds: readonly string[]): Agent[] {
  const active = agents.filter((a) => a.active);
  if (active.length === 0 || !text.includes('@')) return [];
  const set = pillSet(mentionTargets(active, []));
  const ids: string[] = [];
  for (const hit of mentionsIn(text, set)) if (!ids.includes(hit.pill.id)) ids.push(hit.pill.id);
  return ids.filter((id) => !memberIds.includes(id)).map((id) => active.find((a) => a.id === id)!);
}
