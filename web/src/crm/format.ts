// How CRM values read on screen: money, calendar dates, initials, how long ago, and activity dates.
import { pageLocale } from '../locale/formatLocale';

/** A number, or a text that reads as one; anything else is none. */
export function numberOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const n = Number(value.trim());
  return Number.isFinite(n) ? n : null;
}

/** A trimmed text; blank and non-texts are none. */
export function textOf(value: unknown): string | null {
  return typeof value === 'string' && value.trim() ? value.trim() : null;
}

/** The amount in its currency: the locale's currency format for a three-letter code, else two decimals and the code. */
export function moneyText(amount: unknown, currency: unknown, locale: string = pageLocale()): string | null {
  const n = numberOf(amount);
  if (n === null) return null;
  const code = typeof currency === 'string' ? currency.trim() : '';
  if (/^[a-z]{3}$/i.test(code)) {
    try {
      return new Intl.NumberFormat(locale, { style: 'currency', currency: code.toUpperCase() }).format(n);
    } catch {
      // An unknown code reads as a plain amount below.
    }
  }
  const plain = new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(n);
  return code ? `${plain} ${code}` : plain;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** YYYY-MM-DD of a time in local time. */
export function localDay(time: Date): string {
  return `${time.getFullYear()}-${pad(time.getMonth() + 1)}-${pad(time.getDate())}`;
}

/** A calendar date kept as written, or any other readable time as its local day; else none. */
export function calendarDate(value: unknown): string | null {
  if (typeof value !== 'string' || !value.trim()) return null;
  const text = value.trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) return text;
  const time = new Date(text);
  return Number.isNaN(time.getTime()) ? null : localDay(time);
}

/** The first letters of the first and last words that hold a letter or digit; "?" without any. */
export function initialsOf(name: string | null | undefined): string {
  const words = (name ?? '').split(/\s+/).filter((w) => /[\p{L}\p{N}]/u.test(w));
  if (words.length === 0) return '?';
  const first = [...words[0]][0];
  const last = words.length > 1 ? [...words[words.length - 1]][0] : '';
  return (first + last).toUpperCase();
}

const DAY_MS = 86_400_000;

/** Whole local days from the day of `then` to the day of `now`. */
export function daysBetween(then: Date, now: Date): number {
  const a = Date.UTC(then.getFullYear(), then.getMonth(), then.getDate());
  const b = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  return Math.round((b - a) / DAY_MS);
}

/** "yesterday", "3 weeks ago"…: days under a week, weeks under a month, months under a year, else years. */
export function relativeDay(value: unknown, now: Date, locale: string = pageLocale()): string | null {
  if (typeof value !== 'string' || !value.trim()) return null;
  const then = new Date(value);
  if (Number.isNaN(then.getTime())) return null;
  const days = daysBetween(then, now);
  const format = new Intl.RelativeTimeFormat(locale, { numeric: 'auto' });
  const size = Math.abs(days);
  if (size < 7) return format.format(-days, 'day');
  if (size < 30) return format.format(-Math.round(days / 7), 'week');
  if (size < 365) return format.format(-Math.round(days / 30), 'month');
  return format.format(-Math.round(days / 365), 'year');
}

/** Day and short month, with the year when it is not this year's. */
export function shortDate(time: Date, now: Date, locale: string = pageLocale()): string {
  const options: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short' };
  if (time.getFullYear() !== now.getFullYear()) options.year = 'numeric';
  return time.toLocaleDateString(locale, options);
}
