import { useId, useRef, useState, type ReactNode } from 'react';
import { cn } from './cn';
import { DangerButton, PrimaryButton, QuietButton } from './buttons';

interface ConfirmDialogProps {
  text: ReactNode;
  confirmLabel: string;
  cancelLabel: string;
  onConfirm: () => Promise<void> | void;
  /** Called once the dialog should go away: after an action ended, on cancel, on a press outside. */
  onClose: () => void;
  /** The confirm button is in the danger colour unless another tone is asked. */
  tone?: 'danger' | 'primary';
  alternative?: { label: string; action: () => Promise<void> | void };
  /** Where a failed action's error goes; the dialog stays open. */
  onError?: (error: unknown) => void;
}

export function ConfirmDialog({ text, confirmLabel, cancelLabel, onConfirm, onClose, tone = 'danger', alternative, onError }: ConfirmDialogProps) {
  const [busy, setBusy] = useState(false);
  // The state turns the buttons off only at the next render; a second press in between must
  // not send the action again.
  const running = useRef(false);
  const textId = useId();

  const run = async (action: () => Promise<void> | void) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
      onClose();
    } catch (error) {
      if (onError) onError(error);
      else console.error('confirm', error);
    } finally {
      running.current = false;
      setBusy(false);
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
      <div role="alertdialog" aria-modal="true" aria-describedby={textId} className="w-full max-w-md rounded-xl border border-line bg-paper p-5 shadow-xl">
        <div id={textId} className="text-sm text-ink">{text}</div>
        <div className={cn('mt-5 flex items-center gap-2', alternative ? 'justify-between' : 'justify-end')}>
          {alternative ? (
            <QuietButton disabled={busy} onClick={() => void run(alternative.action)}>
              {alternative.label}
            </QuietButton>
          ) : null}
          <div className="flex items-center gap-2">
            <QuietButton disabled={busy} onClick={() => !running.current && onClose()}>
              {cancelLabel}
            </QuietButton>
            <Confirm type="button" disabled={busy} onClick={() => void run(onConfirm)}>
              {confirmLabel}
            </Confirm>
          </div>
        </div>
      </div>
    </div>
  );
}
