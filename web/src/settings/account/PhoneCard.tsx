import { useEffect, useId, useState, type FormEvent } from 'react';
import { FormNotice, inputClass, PrimaryButton, SettingsCard } from '../../kit';
import type { BackendClient } from '../../backend/client';
import { PhoneField } from '../../signin/PhoneField';
import { failureText } from '../../backend/errors';
import { confirmPhoneChange, normalizePhone, requestPhoneChange, signInChannels } from '../../signin/auth';
import { fill, uiLanguage, type Texts } from '../../texts';

/** The account's phone number, changed in two steps: the new number, then the code sent to it. */
export function PhoneCard({ client, texts }: { client: BackendClient; texts: Texts }) {
  const [offered, setOffered] = useState(false);
  const [current, setCurrent] = useState<string | null>(null);
  const [phone, setPhone] = useState('');
  const [code, setCode] = useState('');
  const [step, setStep] = useState<'number' | 'code'>('number');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const phoneId = useId();

  useEffect(() => {
    let live = true;
    void signInChannels().then((channels) => live && setOffered(channels.includes('phone')));
    void client.auth.getSession().then(({ data }) => {
      const number = data.session?.user.phone;
      if (live) setCurrent(number ? `+${number.replace(/^\+/, '')}` : null);
    });
    return () => {
      live = false;
    };
  }, [client]);

  if (!offered) return null;

  const run = async (work: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const sendNumber = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      await requestPhoneChange(client, phone);
      setStep('code');
    });
  };

  const verify = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      await confirmPhoneChange(client, phone, code);
      setCurrent(normalizePhone(phone));
      setPhone('');
      setCode('');
      setStep('number');
      setNotice(texts.phoneSaved);
    });
  };

  return (
    <SettingsCard title={texts.phone} subtitle={current ?? texts.noPhone}>
      {step === 'number' ? (
        <form onSubmit={sendNumber} className="flex flex-col gap-2 sm:flex-row sm:items-start">
          <label htmlFor={phoneId} className="sr-only">
            {texts.phone}
          </label>
          <PhoneField id={phoneId} className="min-w-0 flex-1" value={phone} onChange={setPhone} required disabled={busy} language={uiLanguage()} />
          <PrimaryButton disabled={busy || !phone}>{current ? texts.changePhone : texts.addPhone}</PrimaryButton>
        </form>
      ) : (
        <form onSubmit={verify} className="flex flex-col gap-2 sm:flex-row sm:items-start">
          <input
            className={inputClass}
            inputMode="numeric"
            autoComplete="one-time-code"
            aria-label={texts.code}
            placeholder={fill(texts.codeSentPhone, { to: normalizePhone(phone) })}
            required
            autoFocus
            disabled={busy}
            value={code}
            onChange={(e) => setCode(e.target.value)}
          />
          <PrimaryButton disabled={busy || !code.trim()}>{texts.verify}</PrimaryButton>
        </form>
      )}
      <FormNotice className="mt-2" error={error} notice={notice} />
    </SettingsCard>
  );
}
