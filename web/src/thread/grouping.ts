// How the message list reads: day lines, and messages grouped by sender within five minutes.
import type { Message } from '../backend/records';
import { pageLocale } from '../locale/formatLocale';

export const GROUP_SPAN_MS = 5 * 60 * 1000;

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

type Grouped = Pick<Message, 'sender_kind' | 'sender_id' | 'created_at' | 'runtime_id'>;

export function sameGroup(a: Grouped, b: Grouped): boolean {
  if (a.sender_kind !== b.sender_kind || (a.sender_id ?? null) !== (b.sender_id ?? null)) return false;
  const at = new Date(a.created_at);
  const bt = new Date(b.created_at);
  if (!sameDay(at, bt) || Math.abs(bt.getTime() - at.getTime()) >= GROUP_SPAN_MS) return false;
  return a.sender_kind !== 'agent' || (a.runtime_id ?? null) === (b.runtime_id ?? null);
}

export interface Placed<M> {
  message: M;
  first: boolean;
  last: boolean;
  /** A day line goes before this message. */
  newDay: boolean;
}

export function placeMessages<M extends Grouped>(messages: readonly M[]): Placed<M>[] {
  return messages.map((message, i) => {
    const before = messages[i - 1];
    const after = messages[i + 1];
    return {
      message,
      first: !before || !sameGroup(before, message),
      last: !after || !sameGroup(message, after),
      newDay: !before || !sameDay(new Date(before.created_at), new Date(message.created_at)),
    };
  });
}

const DAY_MS = 24 * 60 * 60 * 1000;

function daysBack(day: Date, now: Date): number {
  const start = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  return Math.round((start(now) - start(day)) / DAY_MS);
}

const upperFirst = (text: string) => text.charAt(0).toLocaleUpperCase() + text.slice(1);

/** "Today", "Yesterday", else the weekday, day and month, with the year when long ago. */
export function dayLine(day: Date, now: Date = new Date(), locale: string = pageLocale()): string {
  const back = daysBack(day, now);
  if (back === 0 || back === 1) return upperFirst(new Intl.RelativeTimeFormat(locale, { numeric: 'auto' }).format(-back, 'day'));
  const options: Intl.DateTimeFormatOptions = { weekday: 'long', day: 'numeric', month: 'long' };
  if (back > 300) options.year = 'numeric';
  return upperFirst(new Intl.DateTimeFormat(locale, options).format(day));
}
