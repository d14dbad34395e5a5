import type { ReactNode } from 'react';
import { Check, ChevronDown } from 'lucide-react';
import { cn } from './cn';
import { useListbox } from './listbox';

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
  /** As small as the row buttons beside it. */
  compact?: boolean;
  className?: string;
}

function plainText(label: ReactNode): string {
  return typeof label === 'string' || typeof label === 'number' ? String(label) : '';
}

/**
 * A button showing the chosen option ("—" when none matches) that opens a list box: arrows,
 * Home and End move, Enter or Space choose, Escape or a press outside closes, letters jump to an
 * option; focus returns to the button.
 */
export function Select<V extends string>({ value, options, onChange, label, id, disabled, compact, className }: SelectProps<V>) {
  const chosen = options.find((option) => option.value === value);
  const listbox = useListbox({
    count: options.length,
    selected: chosen ? options.indexOf(chosen) : -1,
    // Options labelled by elements are searched by what they read as.
    textOf: (index) => plainText(options[index].label) || (document.getElementById(listbox.optionId(index))?.textContent ?? ''),
    isDisabled: (index) => Boolean(options[index].disabled),
    onChoose: (index) => onChange(options[index].value),
  });

  return (
    <div ref={listbox.box} className={cn('relative', className)}>
      <button
        ref={listbox.trigger}
        type="button"
        id={id}
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={listbox.open}
        aria-controls={listbox.open ? listbox.listId : undefined}
        disabled={disabled}
        onClick={listbox.toggle}
        onKeyDown={listbox.onTriggerKeyDown}
        className={cn('flex w-full items-center justify-between gap-2 rounded-lg border border-line bg-paper text-left text-ink disabled:opacity-60',
          compact ? 'px-2.5 py-1.5 text-xs' : 'px-3 py-2 text-sm')}
      >
        <span className="min-w-0 truncate">{chosen ? chosen.label : '—'}</span>
        <ChevronDown aria-hidden className={cn('shrink-0 text-ink-faint', compact ? 'size-3.5' : 'size-4')} />
      </button>
      {listbox.open ? (
        <ul
          ref={listbox.list}
          id={listbox.listId}
          role="listbox"
          aria-label={label}
          tabIndex={-1}
          aria-activedescendant={listbox.active >= 0 ? listbox.optionId(listbox.active) : undefined}
          onKeyDown={listbox.onListKeyDown}
          className="absolute z-40 mt-1 max-h-72 w-full min-w-48 overflow-auto rounded-lg border border-line bg-paper py-1 shadow-lg outline-none"
        >
          {options.map((option, index) => {
            const selected = option.value === value;
            return (
              <li
                key={option.value}
                id={listbox.optionId(index)}
                role="option"
                aria-selected={selected}
                aria-disabled={option.disabled || undefined}
                onMouseEnter={() => !option.disabled && listbox.setActive(index)}
                onClick={() => listbox.choose(index)}
                className={cn(
                  'flex cursor-pointer items-start gap-2 px-3 py-2 text-sm',
                  option.disabled ? 'cursor-not-allowed opacity-50' : index === listbox.active && 'bg-track',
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
