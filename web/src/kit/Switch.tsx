import { useId, type ReactNode } from 'react';
import { cn } from './cn';

interface SwitchProps {
  label: ReactNode;
  hint?: ReactNode;
  badge?: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  /** Why the switch cannot be changed, as its tooltip. */
  disabledTitle?: string;
  className?: string;
}

export function Switch({ label, hint, badge, checked, onChange, disabled, disabledTitle, className }: SwitchProps) {
  const labelId = useId();
  const hintId = useId();
  return (
    <div className={cn('flex items-start justify-between gap-4', className)} title={disabled ? disabledTitle : undefined}>
      <div className="min-w-0">
        <div className="flex items-center gap-2">
          <span id={labelId} className="text-sm font-medium text-ink">{label}</span>
          {badge}
        </div>
        {hint ? <p id={hintId} className="mt-0.5 text-xs text-ink-faint">{hint}</p> : null}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={labelId}
        aria-describedby={hint ? hintId : undefined}
        disabled={disabled}
        onClick={() => onChange(!checked)}
        className={cn(
          'relative inline-flex h-6 w-10 shrink-0 items-center rounded-full transition-colors outline-none focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-paper disabled:cursor-not-allowed disabled:opacity-50',
          // Off reads as a grey track in both palettes, so the white knob stands out on it.
          checked ? 'bg-brand-solid' : 'bg-ink-faint/45',
        )}
      >
        <span className={cn('inline-block size-4 rounded-full bg-white shadow transition-transform', checked ? 'translate-x-5' : 'translate-x-1')} />
      </button>
    </div>
  );
}
