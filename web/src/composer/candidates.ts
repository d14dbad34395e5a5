// Who and what the pickers offer, and in which order for what has been typed.
import type { Agent, Id, Tag } from '../backend/records';
import { displayName } from '../faces';
import { fold } from './fold';

export interface Candidate {
  kind: 'agent' | 'person' | 'tag';
  id: Id;
  label: string;
  /** What goes after the "@" or "#". */
  word: string;
  aliases: string[];
  role?: string | null;
  agent?: Agent;
  picture?: string | null;
  /** A person's own record, so their face in the picker is the one of the sidebar. */
  person?: PersonLike;
}

export const MAX_OPTIONS = 6;

interface PersonLike {
  account_id: Id;
  first_name?: string | null;
  last_name?: string | null;
  picture_url?: string | null;
}

const WORD_CHARS = /[^\p{L}\p{N}_.-]/gu;

/** The first word of a name, with only the characters a mention may hold. */
export function mentionWord(name: string | null | undefined): string {
  return (name ?? '').trim().split(/\s+/)[0].replace(WORD_CHARS, '');
}

/** Active agents with a handle, then the thread's other people that have a word. */
export function mentionCandidates(agents: readonly Agent[], people: readonly PersonLike[], me: Id | null, someone: string): Candidate[] {
  const fromAgents: Candidate[] = agents
    .filter((a) => a.active && a.handle.trim())
    .map((a) => ({
      kind: 'agent', id: a.id, label: [a.first_name, a.last_name].filter((n) => n && n.trim()).join(' '), word: a.handle.trim(),
      aliases: [a.first_name], role: a.role ?? null, agent: a,
    }));
  const fromPeople: Candidate[] = [];
  for (const p of people) {
    if (p.account_id === me) continue;
    const label = displayName(p, someone);
    const word = mentionWord(p.first_name) || mentionWord(label);
    if (word) fromPeople.push({ kind: 'person', id: p.account_id, label, word, aliases: [], picture: p.picture_url ?? null, person: p });
  }
  return [...fromAgents, ...fromPeople];
}

export function tagCandidates(tags: readonly Pick<Tag, 'id' | 'name'>[]): Candidate[] {
  return tags.map((t) => ({ kind: 'tag', id: t.id, label: t.name, word: t.name, aliases: [] }));
}

const words = (text: string) => fold(text).split(/\s+/).filter(Boolean);

/** 0: the word starts with the query; 1: a word of the label or an alias does; else left out. */
export function scoreOf(candidate: Candidate, query: string): number | null {
  const q = fold(query);
  if (fold(candidate.word).startsWith(q)) return 0;
  if ([candidate.label, ...candidate.aliases].some((name) => words(name).some((w) => w.startsWith(q)))) return 1;
  return null;
}

export function pickerOptions(candidates: readonly Candidate[], query: string): Candidate[] {
  return candidates
    .map((candidate, index) => ({ candidate, index, score: scoreOf(candidate, query) }))
    .filter((o): o is { candidate: Candidate; index: number; score: number } => o.score !== null)
    .sort((a, b) => a.score - b.score || a.index - b.index)
    .slice(0, MAX_OPTIONS)
    .map((o) => o.candidate);
}
