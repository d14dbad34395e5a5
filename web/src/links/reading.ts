// How links and other marks are read in a message's text: web addresses, telephone numbers,
// identifiers written with underscores, a closing signature, a trailing link, emoji-only texts.

const ADDRESS = /https?:\/\/[^\s<>()[\]"'`]+/g;
const TRAILING_PUNCTUATION = /[.,;:!?'")\]]+$/;

export interface Found {
  start: number;
  end: number;
  text: string;
  href: string;
}

/** Every web address of a text, trailing punctuation left out. */
export function webAddresses(text: string): Found[] {
  const found: Found[] = [];
  for (const match of text.matchAll(ADDRESS)) {
    const raw = match[0];
    const address = raw.replace(TRAILING_PUNCTUATION, '');
    if (!/^https?:\/\/./.test(address)) continue;
    found.push({ start: match.index, end: match.index + address.length, text: address, href: address });
  }
  return found;
}

/** The distinct web addresses of a text, in order of appearance, at most `limit`. */
export function linksOf(text: string, limit = 3): string[] {
  const out: string[] = [];
  for (const { href } of webAddresses(text)) {
    if (!out.includes(href)) out.push(href);
    if (out.length === limit) break;
  }
  return out;
}

// A run is taken whole (the regular expressions are greedy and have no look-ahead), then its
// surroundings are judged, so a refused number is never shortened into an accepted one.
const PHONE_RUN = /\+\d(?:[ .\-\u00a0]?(?:\d|\(0\)))*|0(?:[ .\-\u00a0]?\d)*/g;
const NOT_BEFORE_PHONE = /[\p{L}\p{N}_+/.,-]/u;

function phoneAllowedAfter(rest: string): boolean {
  if (/^[\p{L}\p{N}_/]/u.test(rest)) return false;
  if (/^[.,]\d/.test(rest)) return false;
  if (/^ ?[%\p{Sc}]/u.test(rest)) return false;
  return true;
}

/** Telephone numbers written in a text, with their "tel:" links. */
export function phoneNumbers(text: string): Found[] {
  const found: Found[] = [];
  for (const match of text.matchAll(PHONE_RUN)) {
    const run = match[0];
    const start = match.index;
    if (start > 0 && NOT_BEFORE_PHONE.test(text[start - 1])) continue;
    if (!phoneAllowedAfter(text.slice(start + run.length))) continue;
    const digits = run.replace(/\(0\)/g, '').replace(/\D/g, '');
    const international = run.startsWith('+');
    const [least, most] = international ? [9, 15] : [9, 12];
    if (digits.length < least || digits.length > most) continue;
    found.push({ start, end: start + run.length, text: run, href: `tel:${international ? '+' : ''}${digits}` });
  }
  return found;
}

export interface TextPiece {
  text: string;
  href?: string;
}

/** A plain text cut into web links, telephone links and the text between. */
export function linkPieces(text: string): TextPiece[] {
  const links = webAddresses(text);
  const phones = phoneNumbers(text).filter((p) => !links.some((l) => p.start < l.end && l.start < p.end));
  const all = [...links, ...phones].sort((a, b) => a.start - b.start);
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const link of all) {
    if (link.start > at) pieces.push({ text: text.slice(at, link.start) });
    pieces.push({ text: link.text, href: link.href });
    at = link.end;
  }
  if (at < text.length || pieces.length === 0) pieces.push({ text: text.slice(at) });
  return pieces;
}

const IDENTIFIER = /(?<![\p{L}\p{N}_@/.#-])[a-z][a-z0-9]*(?:_[a-z0-9]+)+(?![\p{L}\p{N}_@/-]|\.[\p{L}\p{N}_])/gu;

/** Identifiers with underscores ("user_id"), shown as inline code. */
export function identifiers(text: string): Found[] {
  return [...text.matchAll(IDENTIFIER)].map((m) => ({ start: m.index, end: m.index + m[0].length, text: m[0], href: '' }));
}

export interface Signed {
  body: string;
  signature: string | null;
}

/** A last line "— Name" after a blank line is the text's signature. */
export function splitSignature(text: string): Signed {
  const trimmed = text.replace(/\s+$/, '');
  const cut = trimmed.lastIndexOf('\n');
  if (cut < 0) return { body: text, signature: null };
  const last = trimmed.slice(cut + 1);
  const before = trimmed.slice(0, cut);
  const lineBefore = before.slice(before.lastIndexOf('\n') + 1);
  if (before.lastIndexOf('\n') < 0 || lineBefore.trim() !== '') return { body: text, signature: null };
  const mark = /^—[^\S\n]?(.+)$/.exec(last);
  if (!mark || Array.from(mark[1]).length > 80) return { body: text, signature: null };
  const body = before.replace(/\s+$/, '');
  if (!body) return { body: text, signature: null };
  return { body, signature: last.trim() };
}

const EMOJI = '\\p{Extended_Pictographic}[\\uFE0F\\u{1F3FB}-\\u{1F3FF}]?';
const EMOJI_ONLY = new RegExp(`^(?:${EMOJI}(?:\\u200D${EMOJI})*\\s*){1,3}$`, 'u');

/** One to three emoji and nothing else. */
export function isEmojiOnly(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && EMOJI_ONLY.test(trimmed);
}

export interface TrailingLink {
  text: string;
  link: string | null;
}

/** A last line that is only one of the message's links, after some text, is drawn as its card. */
export function trailingLink(text: string, links: readonly string[] = linksOf(text)): TrailingLink {
  const trimmed = text.trim();
  const cut = trimmed.lastIndexOf('\n');
  if (cut < 0) return { text, link: null };
  let last = trimmed.slice(cut + 1).trim();
  if (last.startsWith('<') && last.endsWith('>')) last = last.slice(1, -1);
  const alone = webAddresses(last);
  const before = trimmed.slice(0, cut).replace(/\s+$/, '');
  if (alone.length !== 1 || alone[0].text !== last || !links.includes(last) || !before) return { text, link: null };
  return { text: before, link: last };
}
