// The words the composer writes and reads: the token a picked option becomes, the hashtags of a
// text, and hashtags added to a text.
import type { Tag } from '../backend/records';
import type { Trigger } from './trigger';

const PLAIN_TAG = /^[\p{L}\p{N}_-]+$/u;

/** "@word", "#word", or "#\"several words\"". */
export function tokenOf(kind: 'mention' | 'tag', word: string): string {
  if (kind === 'mention') return `@${word}`;
  return PLAIN_TAG.test(word) ? `#${word}` : `#"${word}"`;
}

const MENTION_REST = /^[\p{L}\p{N}_.-]*/u;
const TAG_REST = /^[\p{L}\p{N}_-]*/u;
const QUOTED_REST = /^[^"\n]*"/;
const STARTS_WORD = /^[\p{L}\p{N}]/u;

/** The text with the trigger, its query and the rest of the word replaced by the token. */
export function insertToken(text: string, caret: number, trigger: Trigger, word: string): { text: string; caret: number } {
  const token = tokenOf(trigger.kind, word);
  let after = text.slice(caret);
  const rest = trigger.kind === 'mention' ? MENTION_REST : trigger.quoted ? QUOTED_REST : TAG_REST;
  after = after.slice(rest.exec(after)?.[0].length ?? 0);
  const space = after === '' || STARTS_WORD.test(after) ? ' ' : '';
  const head = text.slice(0, trigger.start) + token + space;
  const skip = space === '' && after.startsWith(' ') ? 1 : 0;
  return { text: head + after, caret: head.length + skip };
}

const HASHTAG = /(?<=^|[\s([{])#(?:"([^"\n]*)"|([\p{L}\p{N}_-]+))/gu;
const HAS_LETTER = /\p{L}/u;
const MAX_TAG_NAME = 80;

/** The names written as hashtags, each once, in order. */
export function hashtagsOf(text: string): string[] {
  const names: string[] = [];
  const seen = new Set<string>();
  for (const found of text.matchAll(HASHTAG)) {
    const name = (found[1] ?? found[2]).replace(/\s+/g, ' ').trim().replace(/[-_]+$/, '');
    if (!HAS_LETTER.test(name) || name.length > MAX_TAG_NAME) continue;
    const key = name.toLocaleLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    names.push(name);
  }
  return names;
}

const BLOCK_LINE = /^(```|~~~|\|)/;

/** The text with the tags it does not write yet added as hashtags. */
export function appendHashtags(text: string, names: readonly string[]): string {
  const written = new Set(hashtagsOf(text).map((n) => n.toLocaleLowerCase()));
  const tokens = names.filter((n) => !written.has(n.toLocaleLowerCase())).map((n) => tokenOf('tag', n));
  if (!tokens.length) return text;
  const joined = tokens.join(' ');
  if (!text.trim()) return joined;
  const lastLine = text.split('\n').at(-1) ?? '';
  return BLOCK_LINE.test(lastLine) ? `${text}\n\n${joined}` : `${text} ${joined}`;
}

/** Names written as hashtags that no tag of the list carries yet. */
export function newHashtags(names: readonly string[], tags: readonly Pick<Tag, 'name' | 'renamed_name'>[]): string[] {
  const known = new Set(tags.flatMap((t) => [t.name, t.renamed_name ?? '']).filter(Boolean).map((n) => n.toLocaleLowerCase()));
  return names.filter((n) => !known.has(n.toLocaleLowerCase()));
}
