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
          'relative inline-flex h-6 w-10 shrink-0 items-center rounded-full transition-colors disabled:cursor-not-allowed disabled:opacity-50',
          checked ? 'bg-brand-solid' : 'bg-track border border-line',
        )}
      >
        <span className={cn('inline-block size-4 rounded-full bg-paper shadow transition-transform', checked ? 'translate-x-5' : 'translate-x-1')} />
      </button>
    </div>
  );
}
