// The Connectors tab: the tools an agent can be granted, who holds each, and their keys. Keys
// typed here go to this computer's settings through the program (the Notion key shared with the
// space goes to the back end); their fields are never bound to state, so no key is written into
// the page's markup.
import { useCallback, useEffect, useState } from 'react';
import { Check, X } from 'lucide-react';
import { failureText, isMissingFeature } from '../../backend/errors';
import { currentPlatform, inShell, invokeCommand, isDesktop, pageHosts, runnerStatus, setPageHosts, setProviderKey } from '../../bridge';
import { opener } from '../../shell';
import { resetCrm } from '../../crm/access';
import { relayOff, relayOn, saveCrmKeys } from '../../crm/actions';
import { Field, FormNotice, inputClass, PrimaryButton, QuietButton, SettingsCard } from '../../kit';
import { fill, type Texts } from '../../texts';
import type { PaneProps } from '../SettingsSpace';
import { computerTexts } from '../devices/deviceRules';
import { checkKeys, connectorCatalogue, grantedTo, keyLabel, pageHostFailure, relayStateOf, setUpHere, type Connector, type RelayState } from './catalogue';
import { ConnectorTile } from './ConnectorTile';

function Pill({ text }: { text: string }) {
  return (
    <span className="inline-flex items-center gap-1 rounded-full bg-ok-fill px-2 py-0.5 text-xs font-medium text-ok">
      <Check aria-hidden className="size-3" />
      {text}
    </span>
  );
}

/** The typed values of a form's fields, read once on submit. */
const typedValues = (form: HTMLFormElement) => Object.fromEntries([...new FormData(form).entries()].map(([name, value]) => [name, String(value)]));

function KeyForm({ texts, fields, onSave, onCancel, busy }: { texts: Texts; fields: { name: string; label: string; secret: boolean }[]; onSave(values: Record<string, string>): void; onCancel(): void; busy: boolean }) {
  return (
    <form
      className="mt-3 flex flex-col gap-3 border-t border-line pt-3"
      onSubmit={(event) => {
        event.preventDefault();
        onSave(typedValues(event.currentTarget));
      }}
      onKeyDown={(event) => event.key === 'Escape' && onCancel()}
    >
      {fields.map((field, index) => (
        <Field key={field.name} label={field.label} htmlFor={`key-${field.name}`}>
          <input
            id={`key-${field.name}`}
            name={field.name}
            type={field.secret ? 'password' : 'text'}
            autoFocus={index === 0}
            autoComplete="off"
            autoCapitalize="off"
            spellCheck={false}
            placeholder={field.label}
            className={inputClass}
          />
        </Field>
      ))}
      <div className="flex gap-2">
        <PrimaryButton disabled={busy}>{texts.save}</PrimaryButton>
        <QuietButton onClick={onCancel}>{texts.cancel}</QuietButton>
      </div>
    </form>
  );
}

export function ConnectorsTab({ client, texts, space, data }: PaneProps) {
  const desktop = isDesktop();
  const keysHere = desktop || inShell();
  const computer = computerTexts(texts, currentPlatform());
  const spaceId = space.family?.id ?? null;
  const [deviceKeys, setDeviceKeys] = useState<string[]>([]);
  const [crmHere, setCrmHere] = useState(false);
  const [hosts, setHosts] = useState<string[]>([]);
  const [hostText, setHostText] = useState('');
  const [shared, setShared] = useState<Partial<Record<string, boolean>>>({});
  const [relay, setRelay] = useState<RelayState>('absent');
  const [open, setOpen] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const readDeviceKeys = useCallback(async () => {
    if (!desktop) return;
    setDeviceKeys(await runnerStatus().then((status) => status.keys ?? [], () => []));
  }, [desktop]);

  const readCrm = useCallback(async () => {
    // The cards and sheets read the CRM afresh too.
    resetCrm();
    if (keysHere) setCrmHere(await invokeCommand<boolean>('tamo_available').then(Boolean, () => false));
    const { data: answer, error: refused } = await client.rpc('tamo_relay_status');
    setRelay(refused ? (isMissingFeature(refused) ? 'absent' : 'off') : relayStateOf(answer));
  }, [client, keysHere]);

  const readShared = useCallback(async () => {
    if (!spaceId) return;
    for (const connector of connectorCatalogue.filter((entry) => entry.family)) {
      const { data: families } = await client.rpc('connector_families', { p_connector: connector.id });
      setShared((was) => ({ ...was, [connector.id]: Array.isArray(families) && families.includes(spaceId) }));
    }
  }, [client, spaceId]);

  useEffect(() => {
    void readDeviceKeys();
    if (desktop) void pageHosts().then(setHosts, () => setHosts([]));
  }, [desktop, readDeviceKeys]);

  useEffect(() => {
    void readCrm();
    const again = () => void readCrm();
    window.addEventListener('focus', again);
    return () => window.removeEventListener('focus', again);
  }, [readCrm]);

  useEffect(() => void readShared(), [readShared]);

  const act = async (work: () => Promise<string | null | void>) => {
    if (busy) return;
    setBusy(true);
    setNotice(null);
    setError(null);
    try {
      const done = await work();
      if (done) setNotice(done);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const name = (connector: Connector) => texts.connectors[connector.id];

  const saveKeys = (connector: Connector, typed: Record<string, string>) =>
    act(async () => {
      const checked = checkKeys(connector, typed, texts);
      if ('missing' in checked) throw new Error(checked.missing);
      if (connector.id === 'tamo') {
        const { tamo_url: url, tamo_anon_key: anonKey, tamo_email: email, tamo_password: password } = checked.values;
        await saveCrmKeys({ url, anonKey, email, password }, texts.tamoKeysNeedDesktop);
      } else {
        for (const [key, value] of Object.entries(checked.values)) await setProviderKey(key, value);
      }
      setOpen(null);
      await Promise.all([readDeviceKeys(), readCrm()]);
      return `${name(connector)} · ${connector.id === 'tamo' ? texts.tamoOnThisDevice : computer.keyHere}`;
    });

  const saveFamilyKey = (connector: Connector, key: string | null) =>
    act(async () => {
      if (!spaceId) throw new Error('no family');
      if (key !== null && !key.trim()) throw new Error(texts.apiKey);
      const { error: refused } = await client.rpc('set_family_connector_key', { p_family_id: spaceId, p_connector: connector.id, p_key: key === null ? null : key.trim() });
      if (refused) throw refused;
      setOpen(null);
      await readShared();
      return key === null ? null : `${name(connector)} · ${texts.familyKey}`;
    });

  const writeHosts = (next: string[]) =>
    act(async () => {
      try {
        setHosts(await setPageHosts(next));
        setHostText('');
      } catch (failure) {
        throw new Error(pageHostFailure(failureText(failure), texts));
      }
    });

  const startRelay = () =>
    act(async () => {
      // Only an https sign-in page is opened.
      const address = await relayOn();
      if (!address) throw new Error(texts.tamoRelayUnavailable);
      if (inShell()) await opener.openUrl(address);
      else window.open(address, '_blank', 'noopener');
      setRelay('pending');
    });

  const stopRelay = () =>
    act(async () => {
      if (!(await relayOff())) throw new Error(texts.tamoRelayUnavailable);
      await readCrm();
    });

  const agents = space.agents;
  const grants = data.lists?.grants ?? [];

  return (
    <div className="flex flex-col gap-3">
      {connectorCatalogue.map((connector) => {
        const here = setUpHere(connector, deviceKeys, crmHere);
        const holders = grantedTo(connector.id, grants, agents);
        const canEnter = desktop || (connector.id === 'tamo' && inShell());
        const keyOpen = open === connector.id;
        const familyOpen = open === `${connector.id}:family`;
        return (
          <SettingsCard key={connector.id}>
            <div className="flex items-start gap-3" data-connector={connector.id}>
              <ConnectorTile connector={connector} />
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <h3 className="text-sm font-semibold text-ink">{name(connector)}</h3>
                  {here ? <Pill text={connector.id === 'tamo' ? texts.tamoOnThisDevice : computer.keyHere} /> : null}
                  {connector.id === 'tamo' && relay === 'on' ? <Pill text={texts.tamoRelayOn} /> : null}
                  {shared[connector.id] ? <Pill text={texts.familyKey} /> : null}
                </div>
                <p className="mt-0.5 text-sm text-ink-soft">{texts.connectorHints[connector.id]}</p>
                <p className="mt-1 text-sm text-ink-soft">{holders.length ? `${texts.grantedTo} ${holders.join(', ')}` : texts.connectorAsk}</p>
                {!canEnter && connector.keys.length ? <p className="mt-1 font-mono text-xs text-ink-faint">{fill(texts.keyNeedsShell, { name: connector.keys[0].name })}</p> : null}
              </div>
              {canEnter && connector.keys.length && !keyOpen ? (
                here ? (
                  <QuietButton disabled={busy} onClick={() => setOpen(connector.id)}>
                    {texts.changeKey}
                  </QuietButton>
                ) : (
                  <PrimaryButton type="button" disabled={busy} onClick={() => setOpen(connector.id)}>
                    {texts.addKey}
                  </PrimaryButton>
                )
              ) : null}
            </div>
            {keyOpen ? (
              <KeyForm
                texts={texts}
                busy={busy}
                fields={connector.keys.map((key) => ({ ...key, label: keyLabel(texts, key.name) }))}
                onSave={(values) => saveKeys(connector, values)}
                onCancel={() => setOpen(null)}
              />
            ) : null}

            {connector.family ? (
              <div className="mt-3 border-t border-line pt-3">
                <div className="flex flex-wrap items-center justify-between gap-3">
                  <p className="min-w-0 flex-1 text-sm text-ink-soft">{texts.familyKeyHint}</p>
                  {!familyOpen ? (
                    <div className="flex shrink-0 gap-2">
                      <QuietButton disabled={busy} onClick={() => setOpen(`${connector.id}:family`)}>
                        {shared[connector.id] ? texts.changeKey : texts.shareWithFamily}
                      </QuietButton>
                      {shared[connector.id] ? (
                        <QuietButton disabled={busy} onClick={() => saveFamilyKey(connector, null)}>
                          {texts.removeFamilyKey}
                        </QuietButton>
                      ) : null}
                    </div>
                  ) : null}
                </div>
                {familyOpen ? (
                  <KeyForm
                    texts={texts}
                    busy={busy}
                    fields={[{ name: 'key', label: `${name(connector)} · ${texts.familyKey}`, secret: true }]}
                    onSave={(values) => saveFamilyKey(connector, values.key ?? '')}
                    onCancel={() => setOpen(null)}
                  />
                ) : null}
              </div>
            ) : null}

            {connector.id === 'window' && desktop ? (
              <div className="mt-3 flex flex-col gap-2 border-t border-line pt-3" data-testid="page-hosts">
                <p className="text-sm text-ink-soft">{hosts.length ? texts.pageHostsHint : texts.pageHostsNone}</p>
                {hosts.length ? (
                  <ul className="flex flex-wrap gap-1.5">
                    {hosts.map((host) => (
                      <li key={host} className="inline-flex max-w-full items-center gap-1 rounded-full bg-track py-0.5 pr-1 pl-2.5 text-sm text-ink">
                        <span className="min-w-0 truncate">{host}</span>
                        <button
                          type="button"
                          disabled={busy}
                          aria-label={fill(texts.pageHostRemove, { host })}
                          title={fill(texts.pageHostRemove, { host })}
                          onClick={() => writeHosts(hosts.filter((kept) => kept !== host))}
                          className="rounded-full p-0.5 text-ink-faint hover:text-ink focus-visible:outline-2 focus-visible:outline-brand"
                        >
                          <X aria-hidden className="size-3.5" />
                        </button>
                      </li>
                    ))}
                  </ul>
                ) : null}
                <form
                  className="flex gap-2"
                  onSubmit={(event) => {
                    event.preventDefault();
                    if (hostText.trim()) writeHosts([...hosts, hostText.trim()]);
                  }}
                >
                  <input
                    aria-label={texts.pageHostAdd}
                    inputMode="url"
                    autoCapitalize="off"
                    autoCorrect="off"
                    spellCheck={false}
                    value={hostText}
                    placeholder={texts.pageHostPlaceholder}
                    onChange={(event) => setHostText(event.target.value)}
                    className={`${inputClass} max-w-xs`}
                  />
                  <QuietButton type="submit" disabled={busy || !hostText.trim()}>
                    {texts.pageHostAdd}
                  </QuietButton>
                </form>
              </div>
            ) : null}

            {connector.id === 'tamo' && relay !== 'absent' ? (
              <div className="mt-3 flex flex-wrap items-center justify-between gap-3 border-t border-line pt-3">
                <p className="min-w-0 flex-1 text-sm text-ink-soft">{relay === 'pending' ? texts.tamoRelayPending : texts.tamoRelayHint}</p>
                <div className="flex shrink-0 gap-2">
                  {relay === 'off' || relay === 'pending' ? (
                    <QuietButton disabled={busy} onClick={startRelay}>
                      {relay === 'off' ? texts.tamoRelayEnable : texts.tamoRelayAgain}
                    </QuietButton>
                  ) : null}
                  {relay !== 'off' ? (
                    <QuietButton disabled={busy} onClick={stopRelay}>
                      {texts.tamoRelayDisable}
                    </QuietButton>
                  ) : null}
                </div>
              </div>
            ) : null}
          </SettingsCard>
        );
      })}
      <FormNotice error={error} notice={notice} />
    </div>
  );
}
