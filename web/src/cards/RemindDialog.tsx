// "Bring this card back": when a card put aside comes back. A sheet at the foot of small
// screens, a dialog in the middle otherwise.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { cn } from '../kit/cn';
import type { Texts } from '../texts';
import { chosenDay, dayText, daysOnAt, MAX_DAYS_AHEAD, reminderChoices, type Choice } from './reminders';
import { pageLocale } from '../locale/formatLocale';

const choiceTime = (at: Date, now: Date) =>
  new Intl.DateTimeFormat(pageLocale(), dayText(at) === dayText(now) ? { hour: '2-digit', minute: '2-digit' } : { weekday: 'short', day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' }).format(at);

export function RemindDialog({ title, texts, onRemind, onClose, now = new Date() }: {
  title: string | null;
  texts: Texts;
  /** Sets the reminder; a failure leaves the dialog open. */
  onRemind(at: Date): Promise<void>;
  onClose(): void;
  now?: Date;
}) {
  const [busy, setBusy] = useState(false);
  const [day, setDay] = useState('');
  const running = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  const headingId = useId();
  const dayId = useId();
  const { soon, notRipe } = reminderChoices(now);
  const picked = chosenDay(day, now);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    box.current?.querySelector<HTMLButtonElement>('button[data-choice]')?.focus();
    return () => before?.focus();
  }, []);

  const choose = async (at: Date) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await onRemind(at);
      onClose();
    } catch {
      // Nothing is said: the choices come back for another try.
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const keyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      if (!running.current) onClose();
    } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && (event.target as HTMLElement).dataset.choice) {
      // The choices are one list: the arrows walk it, round from the last to the first.
      const choices = [...(box.current?.querySelectorAll<HTMLElement>('button[data-choice]:not(:disabled)') ?? [])];
      const at = choices.indexOf(event.target as HTMLElement);
      event.preventDefault();
      choices[(at + (event.key === 'ArrowDown' ? 1 : -1) + choices.length) % choices.length]?.focus();
    } else if (event.key === 'Tab') {
      const stops = [...(box.current?.querySelectorAll<HTMLElement>('button:not(:disabled), input:not(:disabled)') ?? [])];
      if (!stops.length) return;
      const at = stops.indexOf(document.activeElement as HTMLElement);
      event.preventDefault();
      stops[event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length].focus();
    }
  };

  const row = (choice: Choice): ReactNode => (
    <li key={choice.key}>
      <button type="button" data-choice={choice.key} disabled={busy} onClick={() => void choose(choice.at)}
        className="flex w-full items-center justify-between gap-3 rounded-lg px-3 py-2 text-left text-sm text-ink outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-50">
        <span className="font-medium">{texts[choice.key]}</span>
        <span className="text-xs text-ink-soft">{choiceTime(choice.at, now)}</span>
      </button>
    </li>
  );

  return createPortal(
    <div className="fixed inset-0 z-50 flex items-end justify-center bg-black/40 sm:items-center sm:p-4"
      onMouseDown={(event) => event.target === event.currentTarget && !running.current && onClose()}>
      <div ref={box} role="dialog" aria-modal="true" aria-labelledby={headingId} onKeyDown={keyDown}
        className="w-full max-w-sm rounded-t-2xl border border-line bg-paper p-4 shadow-xl sm:rounded-2xl">
        <div className="mb-3 flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <h2 id={headingId} className="font-semibold text-ink">{texts.remindTitle}</h2>
            {title ? <p className="truncate text-sm text-ink-soft">{title}</p> : null}
          </div>
          <button type="button" title={texts.close} aria-label={texts.close} onClick={onClose}
            className="inline-flex size-8 shrink-0 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
            <X aria-hidden className="size-4" />
          </button>
        </div>
        <ul>{soon.map(row)}</ul>
        <p className="mt-3 px-3 text-xs font-semibold uppercase tracking-wide text-ink-faint">{texts.remindNotRipe}</p>
        <ul>{notRipe.map(row)}</ul>
        <form className="mt-3 flex items-center gap-2 border-t border-line px-3 pt-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (picked) void choose(picked);
          }}>
          <label htmlFor={dayId} className="text-sm font-medium text-ink">{texts.remindOnDay}</label>
          <input id={dayId} type="date" value={day} onChange={(event) => setDay(event.target.value)} disabled={busy}
            min={dayText(daysOnAt(now, 1, 9))} max={dayText(daysOnAt(now, MAX_DAYS_AHEAD, 9))}
            className="min-w-0 flex-1 rounded-lg border border-line bg-bg px-2 py-1 text-sm text-ink outline-none focus:border-brand" />
          <button type="submit" disabled={busy || !picked}
            className={cn('rounded-lg bg-brand-solid px-3 py-1.5 text-sm font-medium text-brand-on outline-none hover:bg-brand focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-paper disabled:opacity-40')}>
            {texts.remindSet}
          </button>
        </form>
      </div>
    </div>,
    document.body,
  );
}
