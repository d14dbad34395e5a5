import { useEffect, useRef, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { cn } from './cn';

// What Tab stops at: controls that are on, less those taken out of the Tab order.
const FOCUSABLE = ['button:not(:disabled)', 'input:not(:disabled)', 'textarea:not(:disabled)', 'select:not(:disabled)', '[href]', '[tabindex]']
  .map((selector) => `${selector}:not([tabindex="-1"])`)
  .join(', ');

interface ModalProps {
  /** The id of the heading that names the dialog. */
  labelledBy: string;
  describedBy?: string;
  /** Escape and a press outside call it; without it the dialog cannot be dismissed. */
  onDismiss?: () => void;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
  className?: string;
  children: ReactNode;
  /** Marks the form for tests and styles (`data-dialog`). */
  name?: string;
  /** Lets the browser check required fields before submitting. */
  validate?: boolean;
  /** A dialog whose height changes from step to step keeps its top edge still, so its buttons do not jump. */
  anchor?: 'centre' | 'top';
}

/**
 * A modal form over the window. Focus starts on the first field marked `autoFocus`, else the
 * first control; Tab stays inside; focus goes back where it was when the dialog goes.
 */
export function Modal({ labelledBy, describedBy, onDismiss, onSubmit, className, children, name, validate = false, anchor = 'centre' }: ModalProps) {
  const box = useRef<HTMLFormElement>(null);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = box.current?.querySelector<HTMLElement>('[data-autofocus]') ?? box.current?.querySelector<HTMLElement>(FOCUSABLE);
    first?.focus();
    return () => before?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onDismiss?.();
    } else if (event.key === 'Tab') {
      const controls = [...(box.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])];
      if (controls.length === 0) return;
      const at = controls.indexOf(document.activeElement as HTMLElement);
      const next = event.shiftKey ? (at <= 0 ? controls.length - 1 : at - 1) : at === controls.length - 1 ? 0 : at + 1;
      event.preventDefault();
      controls[next].focus();
    }
  };

  return (
    <div className={cn('fixed inset-0 z-50 flex justify-center bg-black/40 p-4', anchor === 'top' ? 'items-start pt-[8vh]' : 'items-center')} onMouseDown={(event) => event.target === event.currentTarget && onDismiss?.()}>
      <form
        ref={box}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-describedby={describedBy}
        data-dialog={name}
        noValidate={!validate}
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit?.(event);
        }}
        onKeyDown={onKeyDown}
        className={cn('flex w-full max-w-lg flex-col overflow-hidden rounded-xl border border-line bg-paper shadow-xl', anchor === 'top' ? 'max-h-[calc(92vh-1rem)]' : 'max-h-[calc(100vh-2rem)]', className)}
      >
        {children}
      </form>
    </div>
  );
}
