import { useId, type ReactNode } from 'react';
import { cn } from './cn';

/** A label, its control and an optional hint below it. */
export function Field({ label, hint, htmlFor, children, className }: { label: ReactNode; hint?: ReactNode; htmlFor?: string; children: ReactNode; className?: string }) {
  return (
    <div className={cn('flex flex-col gap-1.5', className)}>
      <label htmlFor={htmlFor} className="text-sm font-medium text-ink">
        {label}
      </label>
      {children}
      {hint ? <p className="text-xs text-ink-faint">{hint}</p> : null}
    </div>
  );
}

export const inputClass =
  'w-full rounded-lg border border-line bg-paper px-3 py-2 text-sm text-ink placeholder:text-ink-faint focus:border-brand focus:outline-none disabled:opacity-60';

/** The error as an alert, else the notice as a status, else nothing. */
export function FormNotice({ error, notice, className }: { error?: ReactNode; notice?: ReactNode; className?: string }) {
  if (error) return <p role="alert" className={cn('text-sm text-danger', className)}>{error}</p>;
  if (notice) return <p role="status" className={cn('text-sm text-ok', className)}>{notice}</p>;
  return null;
}

export function SettingsCard({ title, subtitle, actions, children, className }: { title?: ReactNode; subtitle?: ReactNode; actions?: ReactNode; children?: ReactNode; className?: string }) {
  const headingId = useId();
  return (
    <section aria-labelledby={title ? headingId : undefined} className={cn('rounded-xl border border-line bg-paper p-4 sm:p-5', className)}>
      {title || actions ? (
        <header className="mb-3 flex items-start justify-between gap-3">
          <div>
            {title ? <h2 id={headingId} className="text-base font-semibold text-ink">{title}</h2> : null}
            {subtitle ? <p className="mt-0.5 text-sm text-ink-soft">{subtitle}</p> : null}
          </div>
          {actions ? <div className="flex shrink-0 items-center gap-2">{actions}</div> : null}
        </header>
      ) : null}
      {children}
    </section>
  );
}

export function UndoLine({ text, undoLabel, onUndo, className }: { text: ReactNode; undoLabel: string; onUndo: () => void; className?: string }) {
  return (
    <div role="status" className={cn('flex items-center justify-between gap-3 rounded-lg bg-band px-3 py-2 text-sm text-band-ink', className)}>
      <span className="min-w-0 truncate">{text}</span>
      <button type="button" onClick={onUndo} className="shrink-0 font-medium underline-offset-2 hover:underline">
        {undoLabel}
      </button>
    </div>
  );
}

/** A 40-pixel square with a background, a foreground and an SVG mark or a glyph. */
export function LogoTile({ background, foreground, mark, className }: { background: string; foreground: string; mark: ReactNode; className?: string }) {
  return (
    <span
      aria-hidden
      className={cn('inline-flex size-10 shrink-0 items-center justify-center overflow-hidden rounded-lg border border-line text-lg font-semibold', className)}
      style={{ background, color: foreground }}
    >
      {mark}
    </span>
  );
}
