// The main pane for an archived thread: what it is, and for the owner, who alone may bring it
// back, "Restore". Once restored the thread is listed again and the shell shows it.
import { useId, useState } from 'react';
import { Archive } from 'lucide-react';
import { QuietButton } from '../kit/buttons';
import { FormNotice } from '../kit/form';
import { fill, type Texts } from '../texts';

export interface ArchivedThreadNoticeProps {
  title: string;
  texts: Texts;
  /** Given to the owner only. */
  onRestore?: () => Promise<void>;
}

export function ArchivedThreadNotice({ title, texts, onRestore }: ArchivedThreadNoticeProps) {
  const headingId = useId();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const restore = async () => {
    if (!onRestore) return;
    setBusy(true);
    setError(null);
    try {
      await onRestore();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <section aria-labelledby={headingId} className="flex flex-1 items-center justify-center p-6" data-testid="archived-thread">
      <div className="flex max-w-sm flex-col items-center gap-3 text-center">
        <span aria-hidden className="flex size-12 items-center justify-center rounded-full bg-track text-ink-soft">
          <Archive className="size-5" />
        </span>
        <h2 id={headingId} className="max-w-full truncate text-base font-semibold text-ink">
          {fill(texts.archivedLine, { title })}
        </h2>
        <p className="text-sm text-ink-soft">{texts.archivedHint}</p>
        {onRestore ? (
          <QuietButton disabled={busy} onClick={() => void restore()}>
            {texts.restore}
          </QuietButton>
        ) : null}
        <FormNotice error={error} />
      </div>
    </section>
  );
}
