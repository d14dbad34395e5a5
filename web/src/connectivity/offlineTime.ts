import { pageLocale } from '../locale/formatLocale';

/** Today: hours and minutes. Another day: long weekday, day, long month, then the time. */
export function offlineTime(since: Date, now: Date = new Date(), locale: string = pageLocale()): string {
  const sameDay = since.getFullYear() === now.getFullYear() && since.getMonth() === now.getMonth() && since.getDate() === now.getDate();
  const time: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit' };
  const options: Intl.DateTimeFormatOptions = sameDay ? time : { weekday: 'long', day: 'numeric', month: 'long', ...time };
  return new Intl.DateTimeFormat(locale, options).format(since);
}
