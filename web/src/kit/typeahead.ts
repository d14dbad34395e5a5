// Type-ahead: letters typed into an open list or menu move to the entry whose text starts with them.

/** How long typed keys add up to one prefix; after a longer pause typing starts afresh. */
export const TYPE_AHEAD_MS = 500;

/** What has been typed so far, and when the last key came. */
export interface Typed {
  text: string;
  at: number;
}

export const NOTHING_TYPED: Typed = { text: '', at: 0 };

/** The parts of a key press that decide whether it is typing. */
export interface TypedKey {
  key: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

function folded(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase();
}

/** Keys typed now still add to the prefix. */
export function stillTyping(typed: Typed, now: number): boolean {
  return typed.text !== '' && now - typed.at <= TYPE_AHEAD_MS;
}

/**
 * The entry whose text starts with what was typed. One letter, or the same letter typed again,
 * goes on to the next entry starting with it; a longer prefix keeps the active entry while it
 * still matches. Case and accents do not count; the search wraps round and skips disabled
 * entries; with no match the active entry stays.
 */
export function typeAheadIndex(typed: string, active: number, texts: readonly string[], isDisabled: (index: number) => boolean): number {
  const wanted = folded(typed);
  if (!wanted || texts.length === 0) return active;
  const letters = [...wanted];
  const oneLetter = letters.every((c) => c === letters[0]);
  const prefix = oneLetter ? letters[0] : wanted;
  const start = oneLetter ? active + 1 : Math.max(active, 0);
  const order = [...texts.keys()].map((offset) => (start + offset + texts.length) % texts.length);
  const found = order.find((index) => !isDisabled(index) && folded(texts[index] ?? '').trimStart().startsWith(prefix));
  return found ?? active;
}

/**
 * One key press in an open list or menu at time `now`: null when the key is not typing (a
 * shortcut, a named key, or Space before anything was typed, which chooses), else what has been
 * typed with it and the entry to move to.
 */
export function typeAhead(
  typed: Typed,
  press: TypedKey,
  now: number,
  active: number,
  texts: readonly string[],
  isDisabled: (index: number) => boolean = () => false,
): { typed: Typed; index: number } | null {
  const typing = stillTyping(typed, now);
  if ([...press.key].length !== 1 || press.ctrlKey || press.altKey || press.metaKey) return null;
  if (press.key === ' ' && !typing) return null;
  const text = typing ? typed.text + press.key : press.key;
  return { typed: { text, at: now }, index: typeAheadIndex(text, active, texts, isDisabled) };
}
