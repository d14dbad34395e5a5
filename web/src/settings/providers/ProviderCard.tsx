// One provider's card: its state, its model and device when connected, and its connect form.
import { useId, type RefObject } from 'react';
import { Check } from 'lucide-react';
import { isDesktop } from '../../bridge';
import { cn, Field, inputClass, PrimaryButton, QuietButton, Select, SettingsCard } from '../../kit';
import { fill, type Texts } from '../../texts';
import type { Agent } from '../../backend/records';
import type { RunnerRow, RuntimeRow } from '../settingsRows';
import { ProviderLogo } from './ProviderLogo';
import { addressPlaceholder, currentModel, modelControl, usersOf, waitsForRunner, type ProviderPreset } from './presets';

interface ProviderCardProps {
  texts: Texts;
  preset: ProviderPreset;
  runtime: RuntimeRow | null;
  runners: readonly RunnerRow[];
  agents: readonly Agent[];
  detected: readonly string[] | undefined;
  busy: boolean;
  formOpen: boolean;
  address: string;
  keyField: RefObject<HTMLInputElement | null>;
  onAddress(address: string): void;
  onConnect(): void;
  onSubmit(): void;
  onCancel(): void;
  onModel(runtime: RuntimeRow, model: string): void;
  onDetect(runtime: RuntimeRow): void;
  onRunner(runtime: RuntimeRow, runnerId: string | null): void;
  onDisconnect(runtime: RuntimeRow): void;
  /** What the last action on this provider came to, shown at the card's foot. */
  outcome?: React.ReactNode;
}

function Pill({ text }: { text: string }) {
  return (
    <span className="inline-flex items-center gap-1 rounded-full bg-ok-fill px-2 py-0.5 text-xs font-medium text-ok">
      <Check aria-hidden className="size-3" />
      {text}
    </span>
  );
}

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-wrap items-center gap-2 text-sm">
      <span className="w-16 shrink-0 text-ink-soft">{label}</span>
      <div className="min-w-0 flex-1">{children}</div>
    </div>
  );
}

function ModelControl({ texts, preset, runtime, detected, busy, onModel, onDetect }: Pick<ProviderCardProps, 'texts' | 'preset' | 'detected' | 'busy' | 'onModel' | 'onDetect'> & { runtime: RuntimeRow }) {
  const control = modelControl(preset, runtime, detected);
  const model = currentModel(runtime);
  if (control.kind === 'select') {
    const options = control.choices.map((choice) => ({
      value: choice.value,
      label: choice.value ? choice.label : texts.modelDefault,
      hint: choice.value && choice.hint ? texts[choice.hint] : undefined,
    }));
    return <Select label={texts.model} value={model} options={options} disabled={busy} onChange={(value) => value !== model && onModel(runtime, value)} className="max-w-xs" />;
  }
  return (
    // Alone, the field is as wide as the device picker under it; with its detect button, wider.
    <div className={cn('flex items-center gap-2', control.detect ? 'max-w-md' : 'max-w-xs')}>
      <input
        key={model}
        aria-label={texts.model}
        defaultValue={model}
        placeholder={preset.id === 'ollama' ? 'llama3.2' : undefined}
        spellCheck={false}
        autoCapitalize="off"
        autoCorrect="off"
        className={inputClass}
        onBlur={(event) => {
          const typed = event.currentTarget.value.trim();
          if (typed !== model) onModel(runtime, typed);
        }}
      />
      {control.detect ? (
        <QuietButton disabled={busy} onClick={() => onDetect(runtime)}>
          {texts.detectModels}
        </QuietButton>
      ) : null}
    </div>
  );
}

function ConnectForm({ texts, preset, busy, address, keyField, onAddress, onSubmit, onCancel }: Pick<ProviderCardProps, 'texts' | 'preset' | 'busy' | 'address' | 'keyField' | 'onAddress' | 'onSubmit' | 'onCancel'>) {
  const addressId = useId();
  const keyId = useId();
  return (
    <form
      className="mt-3 flex flex-col gap-3 border-t border-line pt-3"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
      onKeyDown={(event) => event.key === 'Escape' && onCancel()}
    >
      {preset.askUrl ? (
        <Field label={texts.endpoint} htmlFor={addressId}>
          <input
            id={addressId}
            autoFocus
            inputMode="url"
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
            value={address}
            placeholder={addressPlaceholder(preset)}
            onChange={(event) => onAddress(event.target.value)}
            className={inputClass}
          />
        </Field>
      ) : null}
      <Field label={texts.apiKey} htmlFor={keyId}>
        {/* Not bound to state: React would copy a bound value into the page's markup. */}
        <input id={keyId} ref={keyField} type="password" autoFocus={!preset.askUrl} autoComplete="off" placeholder={texts.apiKey} className={inputClass} />
      </Field>
      {!isDesktop() ? <p className="text-xs text-ink-faint">{fill(texts.keyNeedsShell, { name: preset.id })}</p> : null}
      <div className="flex gap-2">
        <PrimaryButton disabled={busy}>{texts.connect}</PrimaryButton>
        <QuietButton onClick={onCancel}>{texts.cancel}</QuietButton>
      </div>
    </form>
  );
}

export function ProviderCard(props: ProviderCardProps) {
  const { texts, preset, runtime, runners, agents, busy, formOpen, onConnect, onRunner, onDisconnect } = props;
  const users = usersOf(runtime?.id ?? null, agents);
  const waiting = runtime ? waitsForRunner(runtime) : false;
  const pill = runtime ? (waiting ? null : texts.connected) : preset.included ? texts.included : null;
  const localRunner = runtime?.kind === 'local_runner';
  const showDevice = runtime && (localRunner || runners.length > 1 || (waiting && runners.length > 0));
  const deviceOptions = [{ value: '', label: localRunner ? texts.anyDevice : '—' }, ...runners.map((runner) => ({ value: runner.id, label: runner.name }))];

  const action = runtime ? (
    users.length === 0 ? (
      <QuietButton disabled={busy} onClick={() => onDisconnect(runtime)}>
        {texts.disconnect}
      </QuietButton>
    ) : null
  ) : preset.included || formOpen ? null : (
    <PrimaryButton type="button" disabled={busy} onClick={onConnect}>
      {texts.connect}
    </PrimaryButton>
  );

  return (
    <SettingsCard>
      <div className="flex items-start gap-3" data-provider={preset.id}>
        <ProviderLogo id={preset.id} />
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h3 className="text-sm font-semibold text-ink">{texts[preset.label]}</h3>
            {pill ? <Pill text={pill} /> : null}
          </div>
          <p className="mt-0.5 text-sm text-ink-soft">{texts[preset.hint]}</p>
          {waiting ? <p className="mt-1 text-sm text-danger">{texts.keyWaitsForRunner}</p> : null}
          {!runtime && preset.included && users.length ? (
            <p className="mt-2 text-sm text-ink-soft">
              {texts.inUseBy} {users.join(', ')}
            </p>
          ) : null}
          {runtime ? (
            <div className="mt-3 flex flex-col gap-2">
              <Row label={texts.model}>
                <ModelControl {...props} runtime={runtime} />
              </Row>
              {showDevice ? (
                <Row label={texts.onDevice}>
                  <Select
                    label={texts.onDevice}
                    value={runtime.runner_id ?? ''}
                    options={deviceOptions}
                    disabled={busy}
                    onChange={(value) => value !== (runtime.runner_id ?? '') && onRunner(runtime, value || null)}
                    className="max-w-xs"
                  />
                </Row>
              ) : null}
              {users.length ? (
                <p className="text-sm text-ink-soft">
                  {texts.inUseBy} {users.join(', ')}
                </p>
              ) : null}
            </div>
          ) : null}
        </div>
        {action ? <div className="shrink-0">{action}</div> : null}
      </div>
      {formOpen ? <ConnectForm {...props} /> : null}
      {props.outcome}
    </SettingsCard>
  );
}
