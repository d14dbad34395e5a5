import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { failureText } from '../backend/errors';
import { cn } from './cn';
import { DangerButton, PrimaryButton, QuietButton } from './buttons';
import { FormNotice } from './form';

interface ConfirmDialogProps {
  text: ReactNode;
  confirmLabel: string;
  cancelLabel: string;
  onConfirm: () => Promise<void> | void;
  /** Called once the dialog should go away: after an action ended, on cancel, Escape or a press outside. */
  onClose: () => void;
  /** The confirm button is in the danger colour unless another tone is asked. */
  tone?: 'danger' | 'primary';
  alternative?: { label: string; action: () => Promise<void> | void };
  /** Also told of a failed action; the dialog shows the failure and stays open either way. */
  onError?: (error: unknown) => void;
}

/**
 * A modal question. Focus starts on the safe answer (cancel before a dangerous action, else the
 * confirm button), Tab stays inside, Escape cancels, and focus goes back where it was on close.
 */
export function ConfirmDialog({ text, confirmLabel, cancelLabel, onConfirm, onClose, tone = 'danger', alternative, onError }: ConfirmDialogProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  // The state turns the buttons off only at the next render; a second press in between must
  // not send the action again.
  const running = useRef(false);
  const textId = useId();
  const box = useRef<HTMLDivElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const confirm = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (tone === 'danger' ? cancel : confirm).current?.focus();
    return () => before?.focus();
  }, []);

  const run = async (action: () => Promise<void> | void) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    try {
      await action();
      onClose();
    } catch (failure) {
      setError(failureText(failure));
      onError?.(failure);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      if (!running.current) onClose();
    } else if (event.key === 'Tab') {
      const buttons = [...(box.current?.querySelectorAll<HTMLButtonElement>('button:not(:disabled)') ?? [])];
      if (buttons.length === 0) return;
      const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
      const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
      event.preventDefault();
      buttons[next].focus();
    }
  };

  const Confirm = tone === 'danger' ? DangerButton : PrimaryButton;
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !running.current) onClose();
      }}
    >
      <div
        ref={box}
        role="alertdialog"
        aria-modal="true"
        aria-describedby={textId}
        onKeyDown={onKeyDown}
        className="w-full max-w-md rounded-xl border border-line bg-paper p-5 shadow-xl"
      >
        <div id={textId} className="text-sm text-ink">{text}</div>
        <FormNotice error={error} className="mt-3" />
        <div className={cn('mt-5 flex items-center gap-2', alternative ? 'justify-between' : 'justify-end')}>
          {alternative ? (
            <QuietButton disabled={busy} onClick={() => void run(alternative.action)}>
              {alternative.label}
            </QuietButton>
          ) : null}
          <div className="flex items-center gap-2">
            <QuietButton ref={cancel} disabled={busy} onClick={() => !running.current && onClose()}>
              {cancelLabel}
            </QuietButton>
            <Confirm ref={confirm} type="button" disabled={busy} onClick={() => void run(onConfirm)}>
              {confirmLabel}
            </Confirm>
          </div>
        </div>
      </div>
    </div>
  );
}
