import { fill, type Texts } from '../texts';
import { pageLocale } from '../locale/formatLocale';

/** "Session take · 27 Dec 2026, 09:05": the take's start in the locale's medium date and short time. */
export const takeTitle = (texts: Texts, start: Date) =>
  fill(texts.takeTitle, { date: new Intl.DateTimeFormat(pageLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(start) });
