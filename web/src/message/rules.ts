// The rules a message bubble draws by: what text it shows, whether it reads as markdown, which
// addresses its links may keep, when it folds, what its status lines say.
import type { Message, Reaction } from '../backend/records';
import { pageLocale } from '../locale/formatLocale';

/** The text a bubble shows and copies; cards and files keep their spoken words apart. */
export function shownText(message: Pick<Message, 'kind' | 'body' | 'transcript'>): string {
  if (message.kind === 'card' || message.kind === 'file') return message.body ?? '';
  return message.transcript || message.body || '';
}

export function spokenWords(message: Pick<Message, 'kind' | 'transcript'>): string | null {
  return (message.kind === 'card' || message.kind === 'file' || message.kind === 'image') && message.transcript?.trim() ? message.transcript : null;
}

const MARKDOWN_LINE = /^ {0,3}(?:#{1,6} |[-*+] |\d+[.)]|> |```|\|.*\|)/m;
const MARKDOWN_INLINE = [/\*\*[^\n]+?\*\*/, /__[^\n]+?__/, /`[^`\n]+`/, /\[[^\]\n]*\]\(https?:\/\/[^)\s]*\)/];

export function looksLikeMarkdown(text: string): boolean {
  return MARKDOWN_LINE.test(text) || MARKDOWN_INLINE.some((pattern) => pattern.test(text));
}

export function readsAsMarkdown(message: Pick<Message, 'sender_kind'>, text: string): boolean {
  return message.sender_kind === 'agent' || message.sender_kind === 'system' || looksLikeMarkdown(text);
}

const KEPT_SCHEMES = /^(?:https?|ircs?|mailto|xmpp|tel)$/i;

/** A link keeps its address when it is relative or of a harmless scheme; any other becomes "". */
export function safeAddress(url: string): string {
  const colon = url.indexOf(':');
  if (colon < 0) return url;
  const firstOf = (mark: string) => {
    const at = url.indexOf(mark);
    return at < 0 ? Infinity : at;
  };
  if (colon > Math.min(firstOf('/'), firstOf('?'), firstOf('#'))) return url;
  return KEPT_SCHEMES.test(url.slice(0, colon)) ? url : '';
}

export const FOLD_OVER_LINES = 13.5;
export const FOLDED_LINES = 12;

/** The folded height in pixels, or null when the body is short enough to show whole. */
export function foldedHeight(bodyHeight: number, lineHeight: number): number | null {
  return bodyHeight > FOLD_OVER_LINES * lineHeight ? Math.round(FOLDED_LINES * lineHeight) : null;
}

/** The computed line height, or 1.5 times the font size when there is none. */
export function lineHeightOf(style: Pick<CSSStyleDeclaration, 'lineHeight' | 'fontSize'>): number {
  const line = parseFloat(style.lineHeight);
  if (Number.isFinite(line) && line > 0) return line;
  return 1.5 * (parseFloat(style.fontSize) || 16);
}

export type DispatchLine = 'error' | 'stopped' | 'pending' | null;

/** The dispatch status under one's own message; nothing in a thread with a person. */
export function dispatchLine(status: Message['dispatch_status'], withPerson: boolean): DispatchLine {
  if (withPerson || status === 'none' || status === 'done') return null;
  if (status === 'error') return 'error';
  if (status === 'skipped') return 'stopped';
  return 'pending';
}

export interface Thumbs {
  confirmed: boolean;
  stopped: boolean;
}

export function humanThumbs(reactions: readonly Reaction[]): Thumbs {
  const human = reactions.filter((r) => r.member_kind === 'human');
  return { confirmed: human.some((r) => r.emoji === '👍'), stopped: human.some((r) => r.emoji === '👎') };
}

export type CardStatus = 'stopped' | 'doing' | 'done' | 'confirmed' | 'confirmHint';

export function cardStatus(status: Message['dispatch_status'], thumbs: Thumbs): CardStatus {
  if (thumbs.stopped) return 'stopped';
  if (status === 'pending' || status === 'running') return 'doing';
  if (status === 'done') return 'done';
  if (thumbs.confirmed) return 'confirmed';
  return 'confirmHint';
}

/** Each emoji once, in order of first appearance, with how many gave it. */
export function reactionCounts(reactions: readonly Reaction[]): { emoji: string; count: number }[] {
  const counts: { emoji: string; count: number }[] = [];
  for (const r of reactions) {
    const entry = counts.find((c) => c.emoji === r.emoji);
    if (entry) entry.count++;
    else counts.push({ emoji: r.emoji, count: 1 });
  }
  return counts;
}

/** Hours and minutes, two digits each. */
const clocks = new Map<string, Intl.DateTimeFormat>();

export function clockTime(iso: string, locale: string = pageLocale()): string {
  const key = locale;
  let clock = clocks.get(key);
  if (!clock) clocks.set(key, (clock = new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit' })));
  return clock.format(new Date(iso));
}

/** The first line with words of a text, for reply quotes. */
export function firstLine(text: string): string {
  return text.split('\n').find((line) => line.trim() !== '')?.trim() ?? '';
}
