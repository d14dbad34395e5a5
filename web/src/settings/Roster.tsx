import type { ReactNode } from 'react';
import { cn, SettingsCard } from '../kit';

export interface RosterEntry {
  key: string;
  face: ReactNode;
  name: ReactNode;
  faded?: boolean;
}

interface RosterProps {
  entries: readonly RosterEntry[];
  selected: string | null;
  onSelect(key: string): void;
  last?: { label: string; icon: ReactNode; action(): void };
  label: string;
  children?: ReactNode;
}

/** A column of entries (a scrolling row on narrow screens) beside the chosen one's details. */
export function Roster({ entries, selected, onSelect, last, label, children }: RosterProps) {
  const entryClass = 'flex min-w-0 shrink-0 items-center gap-2.5 rounded-lg px-2.5 py-2 text-left text-sm transition-colors sm:w-full';
  return (
    <div className="flex flex-col gap-4 sm:flex-row sm:items-start">
      <nav aria-label={label} className="-mx-1 flex gap-1 overflow-x-auto px-1 pb-1 sm:sticky sm:top-0 sm:mx-0 sm:w-56 sm:shrink-0 sm:flex-col sm:overflow-visible sm:px-0">
        {entries.map((entry) => {
          const current = entry.key === selected;
          return (
            <button
              key={entry.key}
              type="button"
              aria-current={current ? 'true' : undefined}
              onClick={() => onSelect(entry.key)}
              className={cn(entryClass, current ? 'bg-brand-fill text-ink' : 'text-ink-soft hover:bg-track hover:text-ink', entry.faded && 'opacity-55')}
            >
              {entry.face}
              <span className="min-w-0 truncate font-medium">{entry.name}</span>
            </button>
          );
        })}
        {last ? (
          <button type="button" onClick={last.action} className={cn(entryClass, 'text-ink-soft hover:bg-track hover:text-ink')}>
            <span aria-hidden className="inline-flex size-7 shrink-0 items-center justify-center rounded-full border border-dashed border-ink-faint">
              {last.icon}
            </span>
            <span className="min-w-0 truncate font-medium">{last.label}</span>
          </button>
        ) : null}
      </nav>
      <div className="flex min-w-0 flex-1 flex-col gap-4">{children}</div>
    </div>
  );
}

interface RosterHeaderProps {
  face: ReactNode;
  name: ReactNode;
  mark?: ReactNode;
  state?: ReactNode;
  lines?: readonly ReactNode[];
  actions?: ReactNode;
  children?: ReactNode;
}

/** The chosen entry's card: its face, name, state and a few lines about it. */
export function RosterHeader({ face, name, mark, state, lines = [], actions, children }: RosterHeaderProps) {
  const [first, ...rest] = lines.filter(Boolean);
  return (
    <SettingsCard>
      <div className="flex items-start gap-4">
        {face}
        <div className="min-w-0 flex-1">
          <div className="flex min-w-0 items-center gap-2">
            <h2 className="min-w-0 truncate text-lg font-semibold text-ink">{name}</h2>
            {mark}
            {state ? <span className="shrink-0 rounded-full bg-track px-2 py-0.5 text-xs text-ink-soft">{state}</span> : null}
          </div>
          {first ? <p className="mt-0.5 truncate text-sm text-ink-soft">{first}</p> : null}
          {rest.map((line, index) => (
            <p key={index} className="mt-0.5 truncate text-xs text-ink-faint">
              {line}
            </p>
          ))}
        </div>
        {actions ? <div className="flex shrink-0 items-center gap-2">{actions}</div> : null}
      </div>
      {children}
    </SettingsCard>
  );
}
