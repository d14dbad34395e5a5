import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Field, FormNotice, inputClass, PrimaryButton, QuietButton, Select, SettingsCard } from '../../kit';
import { SpacePicture } from '../../brand/SpacePicture';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import { PICTURE_ACCEPT } from '../pictureFile';
import type { SettingsData } from '../SettingsData';
import type { Space } from '../../backend/records';
import type { SettingsSpace } from '../SettingsSpace';
import { localeOptions } from './localeOptions';

function SpaceNameEditor({ texts, space, data }: { texts: Texts; space: Space; data: SettingsData }) {
  const [renaming, setRenaming] = useState(false);
  const [name, setName] = useState(space.name);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const file = useRef<HTMLInputElement>(null);
  const inputId = useId();

  useEffect(() => {
    if (!renaming) setName(space.name);
  }, [space.name, renaming]);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
      return true;
    } catch (failure) {
      setError(failureText(failure));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const rename = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed || busy) return;
    // A refusal keeps the form open with the typed name.
    if (await run(() => data.saveFamily({ name: trimmed }))) setRenaming(false);
  };

  const choosePicture = async (chosen: File | undefined) => {
    if (file.current) file.current.value = '';
    if (!chosen) return;
    await run(async () => {
      const url = await data.uploadPicture(chosen);
      await data.saveFamily({ picture_url: url });
    });
  };

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-3">
        <button
          type="button"
          title={texts.spacePicture}
          aria-label={texts.spacePicture}
          disabled={busy}
          onClick={() => file.current?.click()}
          className="shrink-0 rounded-lg focus-visible:outline-2 focus-visible:outline-brand"
        >
          <SpacePicture picture={space.picture_url} size={32} />
        </button>
        <input ref={file} type="file" accept={PICTURE_ACCEPT} hidden onChange={(e) => void choosePicture(e.target.files?.[0])} />
        {renaming ? (
          <form onSubmit={rename} className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
            <label htmlFor={inputId} className="sr-only">
              {texts.familyName}
            </label>
            <input id={inputId} className={`${inputClass} min-w-40 flex-1`} autoFocus value={name} disabled={busy} onChange={(e) => setName(e.target.value)} />
            <PrimaryButton disabled={busy}>{texts.save}</PrimaryButton>
            <QuietButton
              disabled={busy}
              onClick={() => {
                setRenaming(false);
                setName(space.name);
                setError(null);
              }}
            >
              {texts.cancel}
            </QuietButton>
          </form>
        ) : (
          <>
            <h3 className="min-w-0 flex-1 truncate text-lg font-semibold text-ink">{space.name}</h3>
            <QuietButton disabled={busy} onClick={() => setRenaming(true)}>
              {texts.rename}
            </QuietButton>
            {space.picture_url ? (
              <QuietButton disabled={busy} onClick={() => void run(() => data.saveFamily({ picture_url: null }))}>
                {texts.spacePictureRemove}
              </QuietButton>
            ) : null}
          </>
        )}
      </div>
      <FormNotice error={error} />
    </div>
  );
}

function LanguageField({ texts, space, data }: { texts: Texts; space: Space; data: SettingsData }) {
  const [locale, setLocale] = useState(space.locale ?? '');
  const [error, setError] = useState<string | null>(null);
  const options = [{ value: '', label: texts.chooseLanguage }, ...localeOptions(space.locale)];
  const id = useId();

  useEffect(() => setLocale(space.locale ?? ''), [space.locale]);

  const pick = async (value: string) => {
    const before = locale;
    setLocale(value);
    setError(null);
    try {
      await data.saveFamily({ locale: value || null });
    } catch (failure) {
      setLocale(before);
      setError(failureText(failure));
    }
  };

  return (
    <Field label={texts.language} hint={texts.languageHint} htmlFor={id}>
      <Select id={id} label={texts.language} value={locale} options={options} onChange={(value) => void pick(value)} />
      <FormNotice error={error} />
    </Field>
  );
}

/** The space's name, picture and language for the owner; the space shown for anyone in several. */
export function SpaceCard({ texts, space, data }: { texts: Texts; space: SettingsSpace; data: SettingsData }) {
  const family = space.family;
  const several = space.families.length >= 2;
  const shownId = useId();
  if (!family || (!space.isOwner && !several)) return null;
  const spaces = [...space.families].sort((a, b) => a.name.localeCompare(b.name)).map((f) => ({ value: f.id, label: f.name }));
  return (
    <SettingsCard title={texts.spaceTitle}>
      <div className="flex flex-col gap-4">
        {space.isOwner ? <SpaceNameEditor texts={texts} space={family} data={data} /> : null}
        {space.isOwner ? <LanguageField texts={texts} space={family} data={data} /> : null}
        {several ? (
          <Field label={texts.familyShown} hint={texts.familyShownHint} htmlFor={shownId}>
            <Select id={shownId} label={texts.familyShown} value={family.id} options={spaces} onChange={(id) => void space.chooseFamily(id)} />
          </Field>
        ) : null}
      </div>
    </SettingsCard>
  );
}
