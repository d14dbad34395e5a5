// Tags written as words: the accent-free fold of a character, the slug of a word (a plural's last
// "s" or "x" dropped), the probe that finds where a tag may start, and the pill boundaries.

const SPECIAL_FOLDS: Readonly<Record<string, string>> = {
  œ: 'oe', æ: 'ae', ß: 'ss', ø: 'o', đ: 'd', ð: 'd', ł: 'l', ŀ: 'l', ħ: 'h', ı: 'i', þ: 'th',
};

const ASCII_WORD = /^[a-z0-9]+$/;
const ASCII_ALNUM = /[A-Za-z0-9]/;

/** The ASCII letters or digits a character reads as, or null when it has no fold. */
export function foldChar(char: string): string | null {
  const lower = char.toLowerCase();
  const folded = SPECIAL_FOLDS[lower] ?? lower.normalize('NFD').replace(/\p{M}/gu, '');
  return ASCII_WORD.test(folded) ? folded : null;
}

const isWordChar = (char: string | undefined): boolean => !!char && (ASCII_ALNUM.test(char) || foldChar(char) !== null);

/** A word's slug: lower case, folded; longer than 3 and ending in "s" or "x" (not "ss"): trimmed. */
export function wordSlug(word: string): string {
  let slug = '';
  for (const char of word) slug += ASCII_ALNUM.test(char) ? char.toLowerCase() : (foldChar(char) ?? '');
  return trimPlural(slug);
}

export function trimPlural(slug: string): string {
  return slug.length > 3 && /[sx]$/.test(slug) && !slug.endsWith('ss') ? slug.slice(0, -1) : slug;
}

/**
 * A tag's slug words as they are compared. The text's words lose their plural mark, so the tag's
 * words must too: the slug "quotes" matches the words "quotes" and "quote" both.
 */
export function slugWords(slug: string): string[] {
  return slug.split('-').map(trimPlural);
}

// The characters from U+00C0 to U+024F by what they fold to, for the probe.
let latinByFold: Map<string, string[]> | null = null;
function latinFolds(): Map<string, string[]> {
  if (latinByFold) return latinByFold;
  latinByFold = new Map();
  for (let code = 0xc0; code <= 0x24f; code++) {
    const char = String.fromCharCode(code);
    const fold = foldChar(char);
    if (fold) latinByFold.set(fold, [...(latinByFold.get(fold) ?? []), char]);
  }
  return latinByFold;
}

const escapeChar = (char: string) => char.replace(/[\\\]^-]/g, '\\$&');

function charClass(fold: string): string {
  const chars = [...(fold.length === 1 ? [fold, fold.toUpperCase()] : []), ...(latinFolds().get(fold) ?? [])];
  return chars.length ? `[${[...new Set(chars)].map(escapeChar).join('')}]` : '';
}

/** A pattern for a word's start: each letter, or a pair of letters read from one character. */
function startPattern(start: string): string {
  if (start === '') return '';
  const one = `${charClass(start[0])}${startPattern(start.slice(1))}`;
  const pair = start.length >= 2 ? charClass(start.slice(0, 2)) : '';
  return pair ? `(?:${one}|${pair}${startPattern(start.slice(2))})` : one;
}

/** Where any of these first words may start: their first 1 to 3 letters, not inside a word. */
export function tagProbe(firstWords: readonly string[]): RegExp | null {
  const patterns = [...new Set(firstWords.map((w) => startPattern(w.slice(0, 3))))].filter(Boolean);
  if (patterns.length === 0) return null;
  return new RegExp(`(?<![A-Za-z0-9\\u00C0-\\u024F])(?:${patterns.join('|')})`, 'g');
}

const BETWEEN_WORDS = /^[ \t\u00a0\-'’_]+/;

interface ReadWord {
  slug: string;
  end: number;
}

/** Up to `most` words from `at`, separated only by spaces, dashes, apostrophes or underscores. */
function readWords(text: string, at: number, most: number): ReadWord[] {
  const words: ReadWord[] = [];
  let from = at;
  while (words.length < most) {
    let end = from;
    while (end < text.length) {
      const char = String.fromCodePoint(text.codePointAt(end)!);
      if (!isWordChar(char)) break;
      end += char.length;
    }
    if (end === from) break;
    words.push({ slug: wordSlug(text.slice(from, end)), end });
    const gap = BETWEEN_WORDS.exec(text.slice(end));
    if (!gap) break;
    from = end + gap[0].length;
  }
  return words;
}

const REFUSED_BEFORE = new Set(['@', '/', '\\', '.']);
const REFUSED_AFTER = new Set(['@', '/', '\\']);
const HASH_MAY_FOLLOW = /[\s([{]/;

function refused(text: string, start: number, end: number): boolean {
  const before = text[start - 1];
  if (before !== undefined && (isWordChar(before) || REFUSED_BEFORE.has(before))) return true;
  const after = text[end];
  if (after !== undefined && REFUSED_AFTER.has(after)) return true;
  return (after === '.' || after === ':') && /[\p{L}\p{N}]/u.test(text[end + 1] ?? '');
}

const hashMayStandAt = (text: string, at: number) => at === 0 || HASH_MAY_FOLLOW.test(text[at - 1]);

/** The pill's run with a hashtag's "#" (and a quoted hashtag's quotes) taken in. */
function withHashtag(text: string, start: number, end: number): { start: number; end: number } {
  if (text[start - 1] === '#' && hashMayStandAt(text, start - 1)) return { start: start - 1, end };
  if (text[start - 1] === '"' && text[start - 2] === '#' && text[end] === '"' && hashMayStandAt(text, start - 2)) return { start: start - 2, end: end + 1 };
  return { start, end };
}

export interface TagHit<T> {
  start: number;
  end: number;
  tag: T;
}

/**
 * The tag pills of a text: at each place the probe finds, the first tag (as `pick` chooses over
 * the slugs of the words read there) whose words the text writes, within word boundaries.
 */
export function tagPillsIn<T extends { words?: string[] }>(text: string, probe: RegExp, most: number, pick: (slugs: string[]) => T | null): TagHit<T>[] {
  const hits: TagHit<T>[] = [];
  const finder = new RegExp(probe.source, probe.flags);
  for (let found = finder.exec(text); found; found = finder.exec(text)) {
    const at = found.index;
    const words = readWords(text, at, most);
    const tag = words.length ? pick(words.map((w) => w.slug)) : null;
    const end = tag ? words[tag.words!.length - 1].end : -1;
    if (!tag || refused(text, at, end)) {
      finder.lastIndex = at + 1;
      continue;
    }
    const run = withHashtag(text, at, end);
    hits.push({ ...run, tag });
    finder.lastIndex = run.end;
  }
  return hits;
}
