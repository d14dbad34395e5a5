import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { Check, ChevronDown } from 'lucide-react';
import { cn } from './cn';

export interface SelectOption<V extends string> {
  value: V;
  label: ReactNode;
  hint?: ReactNode;
  disabled?: boolean;
}

interface SelectProps<V extends string> {
  value: V | null;
  options: readonly SelectOption<V>[];
  onChange: (value: V) => void;
  label?: string;
  id?: string;
  disabled?: boolean;
  className?: string;
}

/** A button showing the chosen option ("—" when none matches) that opens a list box. */
export function Select<V extends string>({ value, options, onChange, label, id, disabled, className }: SelectProps<V>) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const listId = useId();
  const chosen = options.find((option) => option.value === value);

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent | MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', outside);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);

  return (
    <div ref={box} className={cn('relative', className)}>
      <button
        type="button"
        id={id}
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
        className="flex w-full items-center justify-between gap-2 rounded-lg border border-line bg-paper px-3 py-2 text-left text-sm text-ink disabled:opacity-60"
      >
        <span className="min-w-0 truncate">{chosen ? chosen.label : '—'}</span>
        <ChevronDown aria-hidden className="size-4 shrink-0 text-ink-faint" />
      </button>
      {open ? (
        <ul id={listId} role="listbox" aria-label={label} className="absolute z-40 mt-1 max-h-72 w-full min-w-48 overflow-auto rounded-lg border border-line bg-paper py-1 shadow-lg">
          {options.map((option) => {
            const selected = option.value === value;
            return (
              <li
                key={option.value}
                role="option"
                aria-selected={selected}
                aria-disabled={option.disabled || undefined}
                onClick={() => {
                  if (option.disabled) return;
                  onChange(option.value);
                  setOpen(false);
                }}
                className={cn(
                  'flex cursor-pointer items-start gap-2 px-3 py-2 text-sm',
                  option.disabled ? 'cursor-not-allowed opacity-50' : 'hover:bg-track',
                )}
              >
                <Check aria-hidden className={cn('mt-0.5 size-4 shrink-0 text-brand', !selected && 'invisible')} />
                <span className="min-w-0">
                  <span className="block text-ink">{option.label}</span>
                  {option.hint ? <span className="block text-xs text-ink-faint">{option.hint}</span> : null}
                </span>
              </li>
            );
          })}
        </ul>
      ) : null}
    </div>
  );
}
