// What a thread view shows of the Studio: the session panel and the prompter above its
// messages, and the record button among the composer's actions. The recorder itself is the
// app shell's; a recording of this thread stops when the view shows another thread or goes.
import { Suspense, useCallback, useEffect, useState } from 'react';
import { lazyScreen } from '../kit/lazyScreen';
import type { Texts } from '../texts';
import { RecordButton } from './RecordButton';
import { useStudio } from './StudioContext';
import { takeTitle } from './takeTitle';

// The prompter (with its markdown reading) shows only when asked for: a chunk of its own.
const Prompter = lazyScreen(() => import('./Prompter').then((m) => m.Prompter));
// The session's panel shows only once a take has begun: a chunk of its own too.
const SessionPanel = lazyScreen(() => import('./SessionPanel').then((m) => m.SessionPanel));

export function useThreadStudio({ threadId, familyId, online, texts }: { threadId: string; familyId: string | null; online: boolean; texts: Texts }) {
  const { recorder, snapshot } = useStudio();
  const [prompterText, setPrompterText] = useState<string | null>(null);
  // Each "Read in the Studio" starts a fresh prompter at the usual pace.
  const [prompterKey, setPrompterKey] = useState(0);
  const read = useCallback((text: string) => {
    setPrompterText(text);
    setPrompterKey((n) => n + 1);
  }, []);

  useEffect(() => () => {
    if (recorder?.snapshot.state.kind === 'recording' && recorder.snapshot.threadId === threadId) recorder.stop();
  }, [recorder, threadId]);

  const state = snapshot.state;
  const recording = state.kind === 'recording';
  const publish = () => state.kind === 'ready' && void recorder?.publish(takeTitle(texts, new Date(state.startedAt))).catch(() => {});
  const panel = recorder && state.kind !== 'idle'
    ? <Suspense fallback={null}><SessionPanel snapshot={snapshot} publish={publish} dismiss={() => recorder.dismiss()} texts={texts} /></Suspense>
    : null;
  const prompter = prompterText !== null
    ? <Suspense fallback={null}><Prompter key={prompterKey} text={prompterText} recording={recording} close={() => setPrompterText(null)} texts={texts} /></Suspense>
    : null;
  const button = recorder && familyId ? (
    <RecordButton recording={recording} texts={texts}
      disabled={!online || state.kind === 'uploading'}
      start={(source) => void recorder.start(source, threadId, familyId)}
      stop={() => recorder.stop()} />
  ) : null;
  return { offered: !!recorder, read, panel, prompter, button, recording };
}
