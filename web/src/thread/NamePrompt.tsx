// Asks a newly invited person for the name the others will call them by. It cannot be dismissed:
// it goes once the name is saved and the space data read again.
import { useId, useState, type FormEvent } from 'react';
import { backend } from '../backend/client';
import { PrimaryButton } from '../kit/buttons';
import { Field, FormNotice, inputClass } from '../kit/form';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';

export interface NamePromptProps {
  space: SpaceState;
  texts: Texts;
  onDone(): void;
}

export function NamePrompt({ space, texts, onDone }: NamePromptProps) {
  const [first, setFirst] = useState('');
  const [last, setLast] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const titleId = useId();
  const hintId = useId();
  const firstId = useId();
  const lastId = useId();

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!first.trim() || !space.me || busy) return;
    setBusy(true);
    setError(null);
    const { error: refused } = await backend().from('accounts').upsert({ id: space.me, first_name: first.trim(), last_name: last.trim() || null });
    if (refused) {
      setError(refused.message);
      setBusy(false);
      return;
    }
    await space.reload();
    setBusy(false);
    onDone();
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4">
      <form role="dialog" aria-modal="true" aria-labelledby={titleId} aria-describedby={hintId} onSubmit={save}
        onKeyDown={(event) => event.key === 'Escape' && event.preventDefault()}
        className="w-full max-w-sm space-y-4 rounded-xl border border-line bg-paper p-5 shadow-xl">
        <div>
          <h2 id={titleId} className="text-base font-semibold text-ink">{texts.yourNameTitle}</h2>
          <p id={hintId} className="mt-1 text-sm text-ink-soft">{texts.yourNameHint}</p>
        </div>
        <Field label={texts.firstName} htmlFor={firstId}>
          <input id={firstId} required autoFocus value={first} onChange={(e) => setFirst(e.target.value)} className={inputClass} autoComplete="given-name" />
        </Field>
        <Field label={texts.lastName} htmlFor={lastId}>
          <input id={lastId} value={last} onChange={(e) => setLast(e.target.value)} className={inputClass} autoComplete="family-name" />
        </Field>
        <FormNotice error={error} />
        <div className="flex justify-end">
          <PrimaryButton disabled={busy || !first.trim()}>{texts.save}</PrimaryButton>
        </div>
      </form>
    </div>
  );
}
