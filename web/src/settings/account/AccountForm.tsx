import { useEffect, useId, useState, type FormEvent } from 'react';
import { Field, FormNotice, inputClass, PrimaryButton, SettingsCard, Switch } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import type { SettingsData } from '../SettingsData';
import type { AccountRow } from '../settingsRows';

interface Draft {
  firstName: string;
  lastName: string;
  notifications: boolean;
  movedFromShown: boolean;
}

function draftOf(account: AccountRow | null): Draft {
  return {
    firstName: account?.first_name ?? '',
    lastName: account?.last_name ?? '',
    notifications: account?.notifications !== false,
    movedFromShown: account?.show_move_provenance !== false,
  };
}

/** Save is offered only when something differs from the stored account, names compared trimmed. */
export function accountDiffers(draft: Draft, account: AccountRow | null): boolean {
  const stored = draftOf(account);
  return (
    draft.firstName.trim() !== stored.firstName.trim() ||
    draft.lastName.trim() !== stored.lastName.trim() ||
    draft.notifications !== stored.notifications ||
    draft.movedFromShown !== stored.movedFromShown
  );
}

export function AccountForm({ texts, data, email }: { texts: Texts; data: SettingsData; email: string }) {
  const { account } = data;
  const [draft, setDraft] = useState(() => draftOf(account));
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const ids = { first: useId(), last: useId(), email: useId() };

  // The form takes the stored values again whenever they change (a reload, this form's save),
  // but not when another card saves another column, which would wipe what is being typed.
  const stored = draftOf(account);
  useEffect(() => setDraft(draftOf(account)), [stored.firstName, stored.lastName, stored.notifications, stored.movedFromShown, account === null]);

  const change = (patch: Partial<Draft>) => {
    setDraft((was) => ({ ...was, ...patch }));
    setNotice(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving || !accountDiffers(draft, account)) return;
    setSaving(true);
    setError(null);
    setNotice(null);
    try {
      await data.saveAccount({
        first_name: draft.firstName.trim() || null,
        last_name: draft.lastName.trim() || null,
        notifications: draft.notifications,
        show_move_provenance: draft.movedFromShown,
      });
      setNotice(texts.saved);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const ready = account !== null;
  return (
    <SettingsCard>
      <form onSubmit={submit} className="flex flex-col gap-4" aria-busy={!ready || undefined}>
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label={texts.firstName} htmlFor={ids.first}>
            <input id={ids.first} className={inputClass} autoComplete="given-name" disabled={!ready} value={draft.firstName} onChange={(e) => change({ firstName: e.target.value })} />
          </Field>
          <Field label={texts.lastName} htmlFor={ids.last}>
            <input id={ids.last} className={inputClass} autoComplete="family-name" disabled={!ready} value={draft.lastName} onChange={(e) => change({ lastName: e.target.value })} />
          </Field>
        </div>
        <Field label={texts.email} htmlFor={ids.email}>
          <input id={ids.email} className={`${inputClass} bg-track text-ink-soft`} value={email} readOnly />
        </Field>
        <Switch label={texts.notifications} hint={texts.notificationsHint} checked={draft.notifications} disabled={!ready} onChange={(on) => change({ notifications: on })} />
        <Switch label={texts.movedFromShown} hint={texts.movedFromShownHint} checked={draft.movedFromShown} disabled={!ready} onChange={(on) => change({ movedFromShown: on })} />
        <div className="flex items-center justify-between gap-3">
          <FormNotice error={error} notice={notice} />
          <PrimaryButton className="ml-auto" disabled={!ready || saving || !accountDiffers(draft, account)}>
            {texts.save}
          </PrimaryButton>
        </div>
      </form>
    </SettingsCard>
  );
}
