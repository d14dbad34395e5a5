import { pageLocale } from '../../locale/formatLocale';

/** Day, short month, hour and minute in the device's locale; empty for a time that is not one. */
export function timeText(at: string | null | undefined, locale: string = pageLocale()): string {
  const time = at ? new Date(at) : null;
  if (!time || Number.isNaN(time.getTime())) return '';
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' }).format(time);
}
