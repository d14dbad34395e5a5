// The Models tab: one card per provider, connected in one click where nothing has to be typed.
// A key typed here goes to this computer's settings through the program, never to the back end,
// and never into the page: its field is read once, on submit, and emptied.
import { useEffect, useRef, useState } from 'react';
import { failureText } from '../../backend/errors';
import { isDesktop, setProviderKey } from '../../bridge';
import { FormNotice } from '../../kit';
import { fill } from '../../texts';
import type { PaneProps } from '../SettingsSpace';
import type { RuntimeRow } from '../settingsRows';
import { listModels } from './listModels';
import { runnerForNewRuntime } from './defaultRunner';
import { autoDetectAddress, listsModels, planConnect, providerPresets, runtimeFor, runtimeOfPreset, type ProviderId, type ProviderPreset } from './presets';
import { ProviderCard } from './ProviderCard';

export function ModelsTab({ texts, space, data }: PaneProps) {
  const runtimes = data.lists?.runtimes ?? [];
  const runners = data.lists?.runners ?? [];
  const [open, setOpen] = useState<ProviderId | null>(null);
  const [address, setAddress] = useState('');
  const keyField = useRef<HTMLInputElement>(null);
  const [detected, setDetected] = useState<Partial<Record<ProviderId, string[]>>>({});
  const fetching = useRef(new Set<ProviderId>());
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The provider the last action was about: its outcome shows in that card, beside the button pressed.
  const [about, setAbout] = useState<ProviderId | null>(null);
  const [busy, setBusy] = useState(false);

  // Model servers that need no key are listed once they are connected, so their models show as a list.
  useEffect(() => {
    for (const p of providerPresets) {
      const at = autoDetectAddress(p, runtimeOfPreset(p, runtimes));
      if (!at || detected[p.id] || fetching.current.has(p.id)) continue;
      fetching.current.add(p.id);
      listModels(at, null, p.kind === 'local_runner')
        .then((ids) => ids.length && setDetected((was) => ({ ...was, [p.id]: ids })))
        .catch(() => {})
        .finally(() => fetching.current.delete(p.id));
    }
  }, [runtimes, detected]);

  const act = async (preset: ProviderPreset, work: () => Promise<string | null | void>) => {
    if (busy) return;
    setBusy(true);
    setAbout(preset.id);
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

  const forgetTyped = () => {
    if (keyField.current) keyField.current.value = '';
    setAddress('');
  };

  const connect = (p: ProviderPreset) =>
    act(p, async () => {
      const plan = planConnect(p, { key: keyField.current?.value ?? '', address });
      if (plan.problem) throw new Error(texts[plan.problem]);
      if (plan.key && !isDesktop()) throw new Error(fill(texts.keyNeedsShell, { name: p.id }));
      if (plan.key) await setProviderKey(p.id, plan.key);
      let model = p.model;
      if (!model && listsModels(p) && plan.address) {
        try {
          const ids = await listModels(plan.address, plan.key, p.kind === 'local_runner');
          model = ids[0] ?? null;
          if (ids.length) setDetected((was) => ({ ...was, [p.id]: ids }));
        } catch {
          // The model can be typed or detected later.
        }
      }
      const runnerId = await runnerForNewRuntime(runners, Boolean(plan.key));
      await data.saveRuntime(runtimeFor(p, { address: plan.address, model, keyStored: Boolean(plan.key), runnerId }, texts));
      forgetTyped();
      setOpen(null);
      return `${texts[p.label]} · ${texts.connected}`;
    });

  const saveModel = (p: ProviderPreset, runtime: RuntimeRow, model: string) =>
    act(p, async () => {
      const { model: _was, ...config } = runtime.config ?? {};
      await data.saveRuntime({ id: runtime.id, name: runtime.name, kind: runtime.kind, config: model ? { ...config, model } : config });
    });

  const detect = (p: ProviderPreset, runtime: RuntimeRow) =>
    act(p, async () => {
      const at = typeof runtime.config?.base_url === 'string' ? runtime.config.base_url : p.baseUrl ?? '';
      const ids = at ? await listModels(at, null, p.kind === 'local_runner').catch(() => []) : [];
      if (!ids.length) throw new Error(texts.detectFailed);
      setDetected((was) => ({ ...was, [p.id]: ids }));
      if (!runtime.config?.model) await data.saveRuntime({ id: runtime.id, name: runtime.name, kind: runtime.kind, config: { ...runtime.config, model: ids[0] } });
      return fill(texts.detected, { n: ids.length });
    });

  return (
    <div className="flex flex-col gap-3">
      {providerPresets.map((p) => (
        <ProviderCard
          key={p.id}
          texts={texts}
          preset={p}
          runtime={runtimeOfPreset(p, runtimes)}
          runners={runners}
          agents={space.agents}
          detected={detected[p.id]}
          busy={busy}
          formOpen={open === p.id}
          address={address}
          keyField={keyField}
          onAddress={setAddress}
          onConnect={() => (p.needsKey || p.askUrl ? (forgetTyped(), setOpen(p.id)) : connect(p))}
          onSubmit={() => connect(p)}
          onCancel={() => {
            forgetTyped();
            setOpen(null);
          }}
          onModel={(runtime, model) => saveModel(p, runtime, model)}
          onDetect={(runtime) => detect(p, runtime)}
          onRunner={(runtime, runnerId) => act(p, () => data.saveRuntime({ id: runtime.id, name: runtime.name, kind: runtime.kind, runner_id: runnerId }))}
          onDisconnect={(runtime) => act(p, () => data.removeRuntime(runtime.id))}
          outcome={about === p.id ? <FormNotice error={error} notice={notice} className="mt-3" /> : null}
        />
      ))}
    </div>
  );
}
