import { useEffect, useRef, type FormEvent } from 'react';
import { Field, FormNotice, inputClass } from '../kit/form';
import { PrimaryButton, QuietButton } from '../kit/buttons';

export const CODE_LENGTH = 6;

interface CodeFormProps {
  sentLine: string;
  address: string;
  code: string;
  onCode: (code: string) => void;
  codeLabel: string;
  codePlaceholder: string;
  verifyLabel: string;
  verifyingLabel: string;
  backLabel: string;
  resendLabel: string;
  busy: boolean;
  error: string;
  notice: string;
  onVerify: () => void;
  onBack: () => void;
  onResend: () => void;
}

/** The second step: the code that was sent, six digits, with a way back and a way to resend. */
export function CodeForm(props: CodeFormProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!props.busy && props.code.length >= CODE_LENGTH) props.onVerify();
  };

  return (
    <form onSubmit={submit} className="flex flex-col gap-4">
      <p className="text-sm text-ink-soft">
        {props.sentLine}
        <br />
        <span className="font-medium text-ink">{props.address}</span>
      </p>
      <Field label={props.codeLabel} htmlFor="otp-code">
        <input
          ref={field}
          id="otp-code"
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder={props.codePlaceholder}
          required
          value={props.code}
          onChange={(event) => props.onCode(event.target.value.replace(/\D/g, '').slice(0, CODE_LENGTH))}
          className={`${inputClass} tracking-widest`}
        />
      </Field>
      <FormNotice error={props.error} notice={props.notice} />
      <PrimaryButton disabled={props.busy || props.code.length < CODE_LENGTH}>{props.busy ? props.verifyingLabel : props.verifyLabel}</PrimaryButton>
      <div className="flex items-center justify-between gap-2">
        <QuietButton onClick={props.onBack} className="border-0 bg-transparent px-0 text-ink-soft hover:bg-transparent hover:text-ink">
          {props.backLabel}
        </QuietButton>
        <QuietButton disabled={props.busy} onClick={props.onResend}>
          {props.resendLabel}
        </QuietButton>
      </div>
    </form>
  );
}
