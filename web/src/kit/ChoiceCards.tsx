import type { ReactNode } from 'react';
import { cn } from './cn';

export interface Choice<V extends string> {
  value: V;
  label: ReactNode;
  hint?: string;
  icon?: ReactNode;
}

interface ChoiceCardsProps<V extends string> {
  label: string;
  choices: readonly Choice<V>[];
  value: V | null;
  onChange: (value: V) => void;
  /** Two columns from small screens unless told otherwise. */
  columns?: string;
  className?: string;
}

/** A radio group: centred cards (hint as tooltip) when the choices have icons, else radio rows. */
export function ChoiceCards<V extends string>({ label, choices, value, onChange, columns = 'sm:grid-cols-2', className }: ChoiceCardsProps<V>) {
  const withIcons = choices.some((choice) => choice.icon);
  // One stop for Tab: the chosen card, else the first; arrows move inside.
  const tabStop = choices.some((choice) => choice.value === value) ? value : choices[0]?.value;
  return (
    <div role="radiogroup" aria-label={label} className={cn('grid gap-2', columns, className)}
      onKeyDown={(event) => {
        // Arrows move the choice along, as in any radio group.
        const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[event.key];
        if (!step) return;
        const radios = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('[role="radio"]')];
        const at = radios.indexOf(document.activeElement as HTMLButtonElement);
        if (at < 0) return;
        event.preventDefault();
        const next = (at + step + radios.length) % radios.length;
        radios[next].focus();
        onChange(choices[next].value);
      }}>
      {choices.map((choice) => {
        const checked = choice.value === value;
        return (
          <button
            key={choice.value}
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={choice.value === tabStop ? 0 : -1}
            title={withIcons ? choice.hint : undefined}
            onClick={() => onChange(choice.value)}
            className={cn(
              'rounded-lg border px-3 py-2.5 text-left text-sm transition-colors outline-none focus-visible:ring-2 focus-visible:ring-brand',
              checked ? 'border-brand bg-brand-fill' : 'border-line bg-paper hover:bg-track',
              withIcons && 'flex flex-col items-center gap-1.5 text-center',
            )}
          >
            {withIcons ? (
              <>
                {choice.icon}
                <span className="font-medium text-ink">{choice.label}</span>
              </>
            ) : (
              <span className="flex items-start gap-2.5">
                <span
                  aria-hidden
                  className={cn('mt-0.5 inline-flex size-4 shrink-0 items-center justify-center rounded-full border', checked ? 'border-brand' : 'border-line')}
                >
                  {checked ? <span className="size-2 rounded-full bg-brand" /> : null}
                </span>
                <span>
                  <span className="block font-medium text-ink">{choice.label}</span>
                  {choice.hint ? <span className="block text-xs text-ink-faint">{choice.hint}</span> : null}
                </span>
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}
