// The line above a thread's messages while a session records, sends, or waits to be posted.
import { useEffect, useState } from 'react';
import { FolderOpen } from 'lucide-react';
import { currentPlatform } from '../bridge/platform';
import { cn } from '../kit/cn';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { revealItemInDir } from '../shell/plugins/opener';
import type { Texts } from '../texts';
import { panelLine } from './panelLine';
import type { StudioSnapshot } from './SessionRecorder';

/** The clock of a running recording, redrawn each second. */
function useNow(running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return now;
}

export function SessionPanel({ snapshot, publish, dismiss, texts }: { snapshot: StudioSnapshot; publish(): void; dismiss(): void; texts: Texts }) {
  const { state } = snapshot;
  const now = useNow(state.kind === 'recording');
  const line = panelLine(state, texts, currentPlatform(), now, snapshot.publishError);
  if (!line) return null;
  const localFile = state.kind !== 'recording' && 'localFile' in state ? state.localFile : null;
  return (
    <div data-testid="session-panel" className={cn('flex min-h-11 shrink-0 items-center gap-3 border-b border-line px-4 py-2 text-sm', line.alert ? 'bg-danger-fill' : 'bg-paper')}>
      {state.kind === 'recording' ? <span aria-hidden className="size-2.5 shrink-0 animate-pulse rounded-full bg-danger" /> : null}
      <p role={line.alert ? 'alert' : 'status'} className={cn('min-w-0 flex-1 truncate', line.alert ? 'text-danger' : 'text-ink')} title={line.text}>
        {line.text}
      </p>
      {localFile ? (
        <button type="button" title={localFile} onClick={() => void revealItemInDir(localFile).catch((error) => console.error('studio files', error))}
          className="hidden shrink-0 items-center gap-1.5 rounded-md px-2 py-1 text-xs text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand md:inline-flex">
          <FolderOpen aria-hidden className="size-3.5" />
          <span>{texts.studioKept}</span>
          <span aria-hidden>·</span>
          <span className="font-medium text-brand">{texts.studioShowFiles}</span>
        </button>
      ) : null}
      {state.kind === 'ready' ? (
        <PrimaryButton type="button" disabled={snapshot.posting} onClick={publish} className="shrink-0">{texts.publishTake}</PrimaryButton>
      ) : null}
      {state.kind === 'ready' || state.kind === 'failed' ? <QuietButton onClick={dismiss} className="shrink-0">{texts.close}</QuietButton> : null}
    </div>
  );
}
