// The message field until the full composer takes its place: Enter sends, Shift+Enter breaks
// the line; a failed send keeps the text.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { SendHorizontal } from 'lucide-react';
import { cn } from '../kit/cn';

export interface ComposerProps {
  placeholder: string;
  sendLabel: string;
  disabled: boolean;
  seed?: string | null;
  onSeedUsed?: () => void;
  /** Answers false when nothing was sent and the text stays. */
  onSend: (text: string) => Promise<boolean>;
  /** Shown beside the field (the device and model pickers on wide screens). */
  aside?: ReactNode;
}

export function PlainComposer({ placeholder, sendLabel, disabled, seed, onSeedUsed, onSend, aside }: ComposerProps) {
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (!seed) return;
    setText(seed);
    onSeedUsed?.();
  }, [seed, onSeedUsed]);

  const send = async () => {
    if (!text.trim() || disabled || busy) return;
    setBusy(true);
    try {
      if (await onSend(text)) setText('');
    } finally {
      setBusy(false);
      field.current?.focus();
    }
  };

  return (
    <div className="flex items-end gap-2 border-t border-line bg-paper px-4 py-3">
      <textarea
        ref={field}
        rows={1}
        value={text}
        placeholder={placeholder}
        aria-label={placeholder}
        disabled={disabled}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
            event.preventDefault();
            void send();
          }
        }}
        className="max-h-40 min-h-10 flex-1 resize-none rounded-xl border border-line bg-bg px-3.5 py-2 font-msg text-[length:var(--msg-size)] text-ink placeholder:text-ink-faint focus:border-brand focus:outline-none disabled:opacity-60"
      />
      {aside}
      <button type="button" onClick={() => void send()} disabled={disabled || busy || !text.trim()} title={sendLabel} aria-label={sendLabel}
        className={cn('inline-flex size-10 shrink-0 items-center justify-center rounded-full bg-brand-solid text-brand-on transition-opacity hover:bg-brand disabled:opacity-40')}>
        <SendHorizontal aria-hidden className="size-4" />
      </button>
    </div>
  );
}
