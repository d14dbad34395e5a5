import { useState, type FormEvent } from 'react';
import { Mail, Phone } from 'lucide-react';
import type { Texts } from '../texts';
import { cn } from '../kit/cn';
import { Field, FormNotice, inputClass } from '../kit/form';
import { PrimaryButton } from '../kit/buttons';
import { errorText, type SignInChannel } from './auth';
import { CodeForm } from './CodeForm';
import { PhoneField } from './PhoneField';
import { isPhoneComplete } from './phone';

export interface OtpFormProps {
  texts: Texts;
  channels: readonly SignInChannel[];
  send: (channel: SignInChannel, address: string) => Promise<unknown>;
  verify: (channel: SignInChannel, address: string, code: string) => Promise<unknown>;
  submitLabel?: string;
  /** The language the phone input names its countries in. */
  language: string;
}

const ICONS = { email: Mail, phone: Phone } as const;

/** Sign-in in two steps: where to send the code, then the code. */
export function OtpForm({ texts, channels, send, verify, submitLabel, language }: OtpFormProps) {
  // The channels arrive after the form is first shown, so e-mail is chosen at first.
  const [chosen, setChosen] = useState<SignInChannel>(channels[0] ?? 'email');
  const [step, setStep] = useState<'id' | 'code'>('id');
  const [email, setEmail] = useState('');
  const [phone, setPhone] = useState('');
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');

  const channel: SignInChannel = channels.includes(chosen) ? chosen : (channels[0] ?? 'email');
  const address = channel === 'email' ? email : phone;

  const choose = (next: SignInChannel) => {
    setChosen(next);
    setStep('id');
    setCode('');
    setError('');
    setNotice('');
  };

  const sendCode = async (to: string) => {
    setBusy(true);
    setError('');
    setNotice('');
    try {
      await send(channel, to);
      setStep('code');
      setCode('');
      setNotice(texts.codeSent);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const submitId = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (channel === 'phone') {
      const cleaned = phone.replace(/\s/g, '');
      if (!isPhoneComplete(cleaned)) {
        setError(texts.phoneInvalid);
        return;
      }
      setPhone(cleaned);
      void sendCode(cleaned);
    } else {
      void sendCode(email);
    }
  };

  const verifyCode = async () => {
    setBusy(true);
    setError('');
    try {
      await verify(channel, address, code);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      {channels.length > 1 ? (
        <div role="tablist" className="grid grid-flow-col gap-1 rounded-lg bg-track p-1">
          {channels.map((option) => {
            const Icon = ICONS[option];
            return (
              <button
                key={option}
                type="button"
                role="tab"
                aria-selected={option === channel}
                onClick={() => choose(option)}
                className={cn(
                  'inline-flex items-center justify-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium',
                  option === channel ? 'bg-paper text-ink shadow-sm' : 'text-ink-soft hover:text-ink',
                )}
              >
                <Icon aria-hidden className="size-4" />
                {texts[option]}
              </button>
            );
          })}
        </div>
      ) : null}

      {step === 'code' ? (
        <CodeForm
          sentLine={channel === 'email' ? texts.codeSentToEmail : texts.codeSentToPhone}
          address={address}
          code={code}
          onCode={setCode}
          codeLabel={texts.codeLabel}
          codePlaceholder={texts.codePlaceholder}
          verifyLabel={submitLabel ?? texts.signIn}
          verifyingLabel={texts.verifying}
          backLabel={channel === 'email' ? texts.otherEmail : texts.otherNumber}
          resendLabel={texts.resendCode}
          busy={busy}
          error={error}
          notice={notice}
          onVerify={() => void verifyCode()}
          onBack={() => choose(channel)}
          onResend={() => void sendCode(address)}
        />
      ) : (
        <form onSubmit={submitId} className="flex flex-col gap-4">
          {channel === 'email' ? (
            <Field label={texts.email} htmlFor="sign-in-email">
              <input
                id="sign-in-email"
                type="email"
                autoComplete="email"
                placeholder={texts.emailPlaceholder}
                required
                value={email}
                onChange={(event) => setEmail(event.target.value)}
                className={inputClass}
              />
            </Field>
          ) : (
            <Field label={texts.phone} htmlFor="sign-in-phone">
              <PhoneField id="sign-in-phone" value={phone} onChange={setPhone} required autoFocus language={language} />
            </Field>
          )}
          <FormNotice error={error} />
          <PrimaryButton disabled={busy || (channel === 'phone' && !phone)}>{busy ? texts.sendingCode : texts.getCode}</PrimaryButton>
        </form>
      )}
    </div>
  );
}
