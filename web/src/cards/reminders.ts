// When a card put aside comes back: the choices of the reminder dialog, all in local time.
import { pageLocale } from '../locale/formatLocale';

export type ReminderChoice = 'remindTonight' | 'remindInAnHour' | 'remindTomorrow' | 'remindInThreeDays' | 'remindInAWeek' | 'remindInTwoWeeks' | 'remindInAMonth';

const MORNING = 9;
const EVENING = 18;
const HOUR_MS = 60 * 60 * 1000;
const QUARTER_MS = 15 * 60 * 1000;
export const MAX_DAYS_AHEAD = 365;

/** Some calendar days on, at the given hour exactly. */
export function daysOnAt(now: Date, days: number, hour: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hour, 0, 0, 0);
}

/** The same day of the next month (its last day when shorter), at nine. */
export function nextMonthAt(now: Date, hour = MORNING): Date {
  const lastDay = new Date(now.getFullYear(), now.getMonth() + 2, 0).getDate();
  return new Date(now.getFullYear(), now.getMonth() + 1, Math.min(now.getDate(), lastDay), hour, 0, 0, 0);
}

/** An hour on, rounded up to the next quarter (a time on a quarter stays), seconds zero. */
export function inAnHour(now: Date): Date {
  const later = new Date(now.getTime() + HOUR_MS);
  const hourStart = new Date(later.getFullYear(), later.getMonth(), later.getDate(), later.getHours()).getTime();
  return new Date(hourStart + Math.ceil((later.getTime() - hourStart) / QUARTER_MS) * QUARTER_MS);
}

export interface Choice {
  key: ReminderChoice;
  at: Date;
}

/** "Tonight" while 18:00 is an hour away or more, else "In an hour"; then the later days. */
export function reminderChoices(now: Date): { soon: Choice[]; notRipe: Choice[] } {
  const tonight = daysOnAt(now, 0, EVENING);
  const first: Choice = tonight.getTime() - now.getTime() >= HOUR_MS ? { key: 'remindTonight', at: tonight } : { key: 'remindInAnHour', at: inAnHour(now) };
  return {
    soon: [first, { key: 'remindTomorrow', at: daysOnAt(now, 1, MORNING) }, { key: 'remindInThreeDays', at: daysOnAt(now, 3, MORNING) }],
    notRipe: [
      { key: 'remindInAWeek', at: daysOnAt(now, 7, MORNING) },
      { key: 'remindInTwoWeeks', at: daysOnAt(now, 14, MORNING) },
      { key: 'remindInAMonth', at: nextMonthAt(now) },
    ],
  };
}

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** "year-month-day" as a local date field writes it. */
export function dayText(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Nine o'clock of a real date from tomorrow to 365 days on, else null. */
export function chosenDay(text: string, now: Date): Date | null {
  const found = DAY.exec(text);
  if (!found) return null;
  const [year, month, day] = [Number(found[1]), Number(found[2]), Number(found[3])];
  const at = new Date(year, month - 1, day, MORNING, 0, 0, 0);
  if (at.getFullYear() !== year || at.getMonth() !== month - 1 || at.getDate() !== day) return null;
  if (at < daysOnAt(now, 1, MORNING) || at > daysOnAt(now, MAX_DAYS_AHEAD, MORNING)) return null;
  return at;
}

/** "Back 18:30" today; "Back Tue 3 Dec, 09:00" another day. */
export function backWhen(at: Date, now: Date, locale: string = pageLocale()): string {
  const today = at.getFullYear() === now.getFullYear() && at.getMonth() === now.getMonth() && at.getDate() === now.getDate();
  const options: Intl.DateTimeFormatOptions = today
    ? { hour: '2-digit', minute: '2-digit' }
    : { weekday: 'short', day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' };
  return new Intl.DateTimeFormat(locale, options).format(at);
}
