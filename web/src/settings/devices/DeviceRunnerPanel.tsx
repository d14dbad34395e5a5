// This computer's agent runner: its status every few seconds, and pairing, starting, stopping
// and serving this space. Only in the desktop program; elsewhere it renders and polls nothing.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Play, Square } from 'lucide-react';
import { failureText } from '../../backend/errors';
import type { BackendClient } from '../../backend/client';
import { currentPlatform, isDesktop, pairRunner, runnerServe, runnerStart, runnerStatus, runnerStop, sendPairingCode, type RunnerStatus } from '../../bridge';
import { FormNotice, PrimaryButton, QuietButton, SettingsCard } from '../../kit';
import { SignInForm } from '../../signin/SignInForm';
import { installId } from '../../space';
import { fill, type Texts } from '../../texts';
import type { RunnerRow } from '../settingsRows';
import { computerTexts, logTailText, matchRunner, runnerLines, servesElsewhere, startSpace } from './deviceRules';

/** How often the status is read while the panel shows. */
export const STATUS_EVERY_MS = 5000;

interface DeviceRunnerPanelProps {
  client: BackendClient;
  texts: Texts;
  space: { id: string; name: string };
  runners: readonly RunnerRow[];
  onChange(): Promise<void> | void;
  onIdentified(runnerId: string | null): void;
}

export function DeviceRunnerPanel(props: DeviceRunnerPanelProps) {
  return isDesktop() ? <RunnerPanel {...props} /> : null;
}

function RunnerPanel({ client, texts, space, runners, onChange, onIdentified }: DeviceRunnerPanelProps) {
  const computer = computerTexts(texts, currentPlatform());
  const [status, setStatus] = useState<RunnerStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const linked = useRef<string | null>(null);

  // One read at a time: the next is planned only once the last has answered.
  const reading = useRef<Promise<void> | null>(null);
  const readStatus = useCallback(() => {
    reading.current ??= runnerStatus()
      .then((next) => setStatus(next))
      .catch((failure) => setError(failureText(failure)))
      .finally(() => {
        reading.current = null;
      });
    return reading.current;
  }, []);

  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = async () => {
      await readStatus();
      if (live) timer = setTimeout(tick, STATUS_EVERY_MS);
    };
    void tick();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [readStatus]);

  // This install's device row learns which runner it is, once.
  useEffect(() => {
    const runnerId = status?.runner_id;
    if (!runnerId || linked.current === runnerId) return;
    linked.current = runnerId;
    void client.from('devices').update({ runner_id: runnerId }).eq('id', installId()).is('runner_id', null).then(() => {});
  }, [client, status?.runner_id]);

  const matched = matchRunner(status, runners);
  useEffect(() => onIdentified(matched?.id ?? null), [matched?.id, onIdentified]);

  const act = async (work: () => Promise<string | null>) => {
    if (busy) return;
    setBusy(true);
    setNotice(null);
    setError(null);
    try {
      const done = await work();
      if (done) setNotice(done);
      await readStatus();
      await onChange();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const { title, detail } = runnerLines(status, matched, texts, computer);
  const log = logTailText(status);

  return (
    <SettingsCard>
      <div className="flex items-start justify-between gap-3" data-testid="runner-panel">
        <div className="flex min-w-0 items-start gap-3">
          <span aria-hidden className={`mt-1.5 size-2.5 shrink-0 rounded-full ${status?.running ? 'bg-ok' : 'bg-line'}`} />
          <div className="min-w-0">
            <h3 className="truncate text-sm font-semibold text-ink">{title}</h3>
            <p className="text-sm text-ink-soft" data-testid="runner-line">
              {detail}
            </p>
          </div>
        </div>
        {status?.paired ? (
          status.running ? (
            <QuietButton disabled={busy} onClick={() => act(async () => (await runnerStop(), null))}>
              <Square aria-hidden className="size-4" />
              {texts.stop2}
            </QuietButton>
          ) : (
            <PrimaryButton type="button" disabled={busy} onClick={() => act(async () => (await runnerStart(startSpace(status, space.id)), null))}>
              <Play aria-hidden className="size-4" />
              {texts.start}
            </PrimaryButton>
          )
        ) : null}
      </div>

      {servesElsewhere(status, matched) ? (
        <div className="mt-3 flex flex-wrap items-center justify-between gap-3 rounded-lg bg-track px-3 py-2 text-sm text-ink">
          <span className="min-w-0">{fill(computer.elsewhere, { space: space.name })}</span>
          <QuietButton
            disabled={busy}
            onClick={() =>
              act(async () => {
                await runnerServe(space.id);
                return fill(computer.serves, { space: space.name });
              })
            }
          >
            {texts.runnerServe}
          </QuietButton>
        </div>
      ) : null}

      {status && !status.paired ? (
        <div className="mt-4 max-w-sm">
          <SignInForm
            texts={texts}
            header={<p className="text-sm text-ink-soft">{computer.pairIntro}</p>}
            submitLabel={texts.pair}
            send={(channel, address) => sendPairingCode(channel, address)}
            verify={async (channel, address, code) => {
              await pairRunner(channel, address, code);
              setError(null);
              setNotice(texts.paired);
              await readStatus();
              await onChange();
            }}
          />
        </div>
      ) : null}

      {log ? (
        <pre data-testid="runner-log" className="mt-3 max-h-32 overflow-auto rounded-lg bg-track px-3 py-2 font-mono text-xs leading-relaxed text-ink-soft">
          {log}
        </pre>
      ) : null}
      <FormNotice error={error} notice={notice} className="mt-3" />
    </SettingsCard>
  );
}
