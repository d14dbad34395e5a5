// Makes a space with its first agent: the first space of a new account (no cancel), or a further
// one from the space switcher.
import { useId, useRef, useState } from 'react';
import { failureText } from '../backend/errors';
import type { SpaceDialogProps } from '../app/screenProps';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { cn } from '../kit/cn';
import { Field, FormNotice, inputClass } from '../kit/form';
import { Modal } from '../kit/Modal';
import type { SpaceBirthForm } from '../space/types';
import { spaceBirthForm } from './spaceBirthForm';

export function SpaceBirthDialog({ space, texts, first, onClose, onCreated }: SpaceDialogProps) {
  const [form, setForm] = useState<SpaceBirthForm>({ name: '', agentFirstName: texts.firstAgentName, instructions: texts.firstAgentPrompt });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const running = useRef(false);
  const titleId = useId();
  const hintId = useId();
  const nameId = useId();
  const agentId = useId();
  const promptId = useId();
  const helpId = useId();
  const ready = spaceBirthForm(form) !== null;
  const change = (patch: Partial<SpaceBirthForm>) => setForm((f) => ({ ...f, ...patch }));

  const create = async () => {
    if (!ready || running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    try {
      await space.createFamily(form);
      onCreated();
    } catch (failure) {
      console.error('create space', failure);
      setError(failureText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <Modal labelledBy={titleId} describedBy={hintId} name="space-birth" onSubmit={() => void create()} onDismiss={first || busy ? undefined : onClose}>
      <div className="space-y-1 border-b border-line px-6 pb-4 pt-5">
        <h2 id={titleId} className="text-lg font-semibold text-ink">{first ? texts.familyBirthTitle : texts.newSpace}</h2>
        <p id={hintId} className="text-sm text-ink-soft">{first ? texts.familyBirthHint : texts.newSpaceHint}</p>
      </div>
      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto px-6 py-5">
        <Field label={texts.familyName} htmlFor={nameId}>
          <input id={nameId} data-autofocus required value={form.name} placeholder={texts.familyBirthNameHint} onChange={(e) => change({ name: e.target.value })} className={inputClass} />
        </Field>
        <Field label={texts.firstAgent} htmlFor={agentId}>
          <input id={agentId} required value={form.agentFirstName} onChange={(e) => change({ agentFirstName: e.target.value })} className={inputClass} />
        </Field>
        <Field label={texts.firstAgentPromptLabel} htmlFor={promptId} hint={<span id={helpId}>{texts.firstAgentPromptHelp}</span>}>
          <textarea id={promptId} rows={4} aria-describedby={helpId} value={form.instructions} onChange={(e) => change({ instructions: e.target.value })} className={cn(inputClass, 'resize-y')} />
        </Field>
        <FormNotice error={error} />
      </div>
      <div className="flex items-center justify-end gap-2 border-t border-line px-6 py-4">
        {first ? null : (
          <QuietButton disabled={busy} onClick={onClose}>{texts.cancel}</QuietButton>
        )}
        <PrimaryButton disabled={busy || !ready}>{texts.create}</PrimaryButton>
      </div>
    </Modal>
  );
}
