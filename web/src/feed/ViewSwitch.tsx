// A segmented choice between a few views: one tab stop, the arrow keys move the choice.
import { useRef, type KeyboardEvent } from 'react';
import { cn } from '../kit/cn';

export interface ViewSwitchProps<V extends string> {
  label: string;
  value: V;
  options: { value: V; label: string }[];
  onChange(value: V): void;
}

const STEP: Readonly<Record<string, number>> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

export function ViewSwitch<V extends string>({ label, value, options, onChange }: ViewSwitchProps<V>) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const onKeyDown = (event: KeyboardEvent) => {
    const at = options.findIndex((o) => o.value === value);
    const next = event.key === 'Home' ? 0 : event.key === 'End' ? options.length - 1 : at + (STEP[event.key] ?? NaN);
    if (Number.isNaN(next)) return;
    event.preventDefault();
    const wrapped = (next + options.length) % options.length;
    onChange(options[wrapped].value);
    buttons.current[wrapped]?.focus();
  };
  return (
    <div role="radiogroup" aria-label={label} title={label} onKeyDown={onKeyDown} className="inline-flex rounded-lg border border-line bg-track p-0.5">
      {options.map((option, i) => {
        const on = option.value === value;
        return (
          <button key={option.value} ref={(b) => { buttons.current[i] = b; }} type="button" role="radio" aria-checked={on} tabIndex={on ? 0 : -1}
            onClick={() => onChange(option.value)}
            className={cn('h-7 rounded-md px-3 text-xs font-medium outline-none focus-visible:ring-2 focus-visible:ring-brand',
              on ? 'bg-paper text-ink shadow-sm' : 'text-ink-soft hover:text-ink')}>
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
