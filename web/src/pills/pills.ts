// Pills: "@" and a name of an agent or a person of the space, and the space's tags written as
// plain words or hashtags (accent-free, plural-tolerant), found in a text.

import type { Agent } from '../backend/records';
import { tagPillsIn, tagProbe, slugWords, type TagHit } from './tagWords';

export type PillKind = 'agent' | 'person' | 'tag';

export interface PillEntry {
  kind: PillKind;
  id: string;
  label: string;
  /** Lower-case names a mention may use (mentions only). */
  names: string[];
  /** A tag's slug words, plural trimmed (tags only). */
  words?: string[];
}

/** A tag as pills take it. */
export interface PillTag {
  id: string;
  name: string;
  slug: string;
}

export interface PillSet {
  list: PillEntry[];
  /** Every name of every mention target, longest first. */
  names: { name: string; target: PillEntry }[];
  /** The tag pills, most words first (ties in the given order). */
  tags: PillEntry[];
  /** Finds where a tag may start; none without tags. */
  probe: RegExp | null;
  /** The word count of the first tag pill; 0 without tags. */
  most: number;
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

const SLUG_FORM = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

/** Tags whose slug is of slug form, each once, as pills. */
function tagEntries(tags: readonly PillTag[]): PillEntry[] {
  const out: PillEntry[] = [];
  for (const tag of tags) {
    if (!SLUG_FORM.test(tag.slug) || out.some((e) => e.id === tag.id)) continue;
    out.push({ kind: 'tag', id: tag.id, label: tag.name, names: [], words: slugWords(tag.slug) });
  }
  // A stable sort: ties keep the given order.
  return out.sort((a, b) => b.words!.length - a.words!.length);
}

export function pillSet(targets: readonly PillEntry[], tags: readonly PillTag[] = []): PillSet {
  const names = targets.flatMap((target) => target.names.map((name) => ({ name, target })));
  names.sort((a, b) => b.name.length - a.name.length);
  const tagPills = tagEntries(tags);
  return {
    list: [...targets, ...tagPills],
    names,
    tags: tagPills,
    probe: tagProbe(tagPills.map((t) => t.words![0])),
    most: tagPills[0]?.words!.length ?? 0,
  };
}

export const EMPTY_PILLS: PillSet = { list: [], names: [], tags: [], probe: null, most: 0 };

export interface Segment {
  text: string;
  pill?: PillEntry;
}

export interface Hit {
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

function tagsIn(text: string, set: PillSet): Hit[] {
  if (!set.probe) return [];
  return tagPillsIn(text, set.probe, set.most, (words) => set.tags.find((t) => sameWords(t.words!, words)) ?? null)
    .map((hit: TagHit<PillEntry>) => ({ start: hit.start, end: hit.end, pill: hit.tag }));
}

function sameWords(tag: readonly string[], read: readonly string[]): boolean {
  return tag.length <= read.length && tag.every((word, i) => word === read[i]);
}

/** Mention pills, then the tag pills that overlap none of them, in order of start. */
export function pillHits(text: string, set: PillSet): Hit[] {
  const mentions = mentionsIn(text, set);
  const tags = tagsIn(text, set).filter((t) => !mentions.some((m) => t.start < m.end && m.start < t.end));
  return [...mentions, ...tags].sort((a, b) => a.start - b.start);
}

/** The text cut into plain and pill segments. */
export function segments(text: string, set: PillSet): Segment[] {
  const hits = pillHits(text, set);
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

/** The ids of the given tags that a text names as tag pills, each once, in order of appearance. */
export function tagsNamed(text: string, tags: readonly PillTag[]): string[] {
  const ids: string[] = [];
  for (const hit of tagsIn(text, pillSet([], tags))) if (!ids.includes(hit.pill.id)) ids.push(hit.pill.id);
  return ids;
}
