// When a watch fires next, and how often.
import type { Texts } from '../texts';
import { fill } from '../texts';
import { pageLocale } from '../locale/formatLocale';

const DAYS = /^(\d+)\s*days?$/i;
const HOURS = /^(\d+)\s*hours?$/i;
const CLOCK_HOURS = /^(\d+):00:00$/;

/** "every day", "every 3 days", "every 2 hours"; anything else as "every" and the value. */
export function everyText(every: string, texts: Texts): string {
  const value = every.trim();
  const days = DAYS.exec(value);
  if (days) return Number(days[1]) === 1 ? texts.everyDay : fill(texts.everyDays, { n: days[1] });
  const hours = HOURS.exec(value) ?? CLOCK_HOURS.exec(value);
  if (hours) {
    const n = Number(hours[1]);
    return n === 1 ? texts.everyHour : fill(texts.everyHours, { n });
  }
  return `${texts.every} ${value}`;
}

function whenText(next: string | null | undefined, texts: Texts, locale: string = pageLocale()): string {
  const at = next ? new Date(next) : null;
  if (!at || Number.isNaN(at.getTime())) return texts.watchNow;
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' }).format(at);
}

/** "3 Dec, 09:00 · every day". */
export function watchScheduleText(next: string | null | undefined, every: string | null | undefined, texts: Texts, locale?: string): string {
  const when = whenText(next, texts, locale);
  return every && every.trim() ? `${when} · ${everyText(every, texts)}` : when;
}
