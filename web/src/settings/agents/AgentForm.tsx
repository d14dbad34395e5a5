import { useId, useRef, useState, type FormEvent } from 'react';
import { AgentAvatar } from '../../faces';
import { Field, FormNotice, inputClass, PrimaryButton, QuietButton, Select, SettingsCard } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import type { AgentRow, RuntimeRow } from '../settingsRows';
import { handleFromName } from '../../wording';
import { AgentFaceEditor } from './AgentFaceEditor';
import { keywordsOf, splitList } from './agentRules';

interface AgentFormProps {
  texts: Texts;
  draft: AgentRow;
  creating: boolean;
  isOwner: boolean;
  runtimes: readonly RuntimeRow[];
  error: string | null;
  busy: boolean;
  onDraft(draft: AgentRow): void;
  onSave(): void;
  onCancel(): void;
  uploadPicture(file: File): Promise<string>;
}

/** The identity and behaviour of an agent being created or edited; the bar stays at the bottom. */
export function AgentForm({ texts, draft, creating, isOwner, runtimes, error, busy, onDraft, onSave, onCancel, uploadPicture }: AgentFormProps) {
  const ids = useId();
  const file = useRef<HTMLInputElement>(null);
  const [uploadError, setUploadError] = useState<string | null>(null);
  // The keywords field keeps what is typed (a trailing comma) while the draft keeps the list.
  const [keywordText, setKeywordText] = useState(() => keywordsOf(draft.keywords).join(', '));
  const set = (fields: Partial<AgentRow>) => onDraft({ ...draft, ...fields });

  const upload = async (chosen: File | undefined) => {
    if (!chosen) return;
    setUploadError(null);
    try {
      set({ picture_url: await uploadPicture(chosen) });
    } catch (failure) {
      setUploadError(failureText(failure));
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };

  const preview = { first_name: draft.first_name || '?', handle: draft.handle || 'x', role: draft.role ?? null, picture_url: draft.picture_url ?? null };
  const runtimeOptions = [{ value: '', label: texts.pVell }, ...runtimes.map((runtime) => ({ value: runtime.id, label: runtime.name, hint: runtime.kind }))];

  return (
    <form onSubmit={submit} className="flex flex-col gap-4">
      <SettingsCard title={texts.identity}>
        <div className="flex items-center gap-4">
          <AgentAvatar agent={preview} size={56} />
          <QuietButton onClick={() => file.current?.click()}>{texts.changePhoto}</QuietButton>
          <input ref={file} type="file" accept="image/*" className="hidden" onChange={(event) => void upload(event.target.files?.[0])} />
        </div>
        <FormNotice className="mt-2" error={uploadError} />
        <AgentFaceEditor
          texts={texts}
          picture={draft.picture_url ?? null}
          firstName={draft.first_name ?? ''}
          lastName={draft.last_name ?? ''}
          handle={draft.handle}
          onChange={(picture_url) => set({ picture_url })}
        />
        <div className="mt-4 grid gap-3 sm:grid-cols-2">
          <Field label={texts.firstName} htmlFor={`${ids}-first`}>
            <input
              id={`${ids}-first`}
              required
              className={inputClass}
              value={draft.first_name ?? ''}
              onChange={(event) => set(creating ? { first_name: event.target.value, handle: handleFromName(event.target.value) } : { first_name: event.target.value })}
            />
          </Field>
          <Field label={texts.lastName} htmlFor={`${ids}-last`}>
            <input id={`${ids}-last`} className={inputClass} value={draft.last_name ?? ''} onChange={(event) => set({ last_name: event.target.value })} />
          </Field>
          <Field label={texts.handle} htmlFor={`${ids}-handle`}>
            <input id={`${ids}-handle`} pattern="[a-z0-9_\-]+" className={inputClass} value={draft.handle} onChange={(event) => set({ handle: event.target.value })} />
          </Field>
          <Field label={texts.role} htmlFor={`${ids}-role`}>
            <input id={`${ids}-role`} className={inputClass} value={draft.role ?? ''} onChange={(event) => set({ role: event.target.value })} />
          </Field>
        </div>
      </SettingsCard>

      <SettingsCard title={texts.behaviour}>
        <div className="flex flex-col gap-3">
          <Field label={texts.doctrine} htmlFor={`${ids}-doctrine`}>
            <textarea id={`${ids}-doctrine`} rows={9} className={inputClass} value={draft.doctrine ?? ''} onChange={(event) => set({ doctrine: event.target.value })} />
          </Field>
          <Field label={texts.keywords} htmlFor={`${ids}-keywords`}>
            <input
              id={`${ids}-keywords`}
              className={inputClass}
              value={keywordText}
              onChange={(event) => {
                setKeywordText(event.target.value);
                set({ keywords: splitList(event.target.value) });
              }}
            />
          </Field>
          {isOwner ? (
            <Field label={texts.runtime}>
              <Select label={texts.runtime} value={draft.runtime_id ?? ''} options={runtimeOptions} onChange={(value) => set({ runtime_id: value || null })} />
            </Field>
          ) : null}
        </div>
      </SettingsCard>

      {/* Stuck to the pane's very bottom edge (past its padding), on the pane's own colour, so no
          field shows through or below it while the form scrolls. */}
      <div className="sticky -bottom-5 z-10 -mx-1 flex flex-wrap items-center gap-3 border-t border-line bg-bg px-1 py-3">
        <PrimaryButton disabled={busy}>{texts.save}</PrimaryButton>
        <QuietButton onClick={onCancel}>{texts.cancel}</QuietButton>
        <FormNotice error={error} className="min-w-0 flex-1" />
      </div>
    </form>
  );
}
