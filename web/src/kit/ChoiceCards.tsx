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
  return (
    <div role="radiogroup" aria-label={label} className={cn('grid gap-2', columns, className)}>
      {choices.map((choice) => {
        const checked = choice.value === value;
        return (
          <button
            key={choice.value}
            type="button"
            role="radio"
            aria-checked={checked}
            title={withIcons ? choice.hint : undefined}
            onClick={() => onChange(choice.value)}
            className={cn(
              'rounded-lg border px-3 py-2.5 text-left text-sm transition-colors',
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
