// The window's one Studio recorder, held by the app shell so that leaving a thread, opening a
// feed or the settings never cuts a take's upload or its post.
import { createContext, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import type { BackendClient } from '../backend/client';
import type { Texts } from '../texts';
import { LazyRecorder } from './LazyRecorder';
import type { StudioSnapshot } from './SessionRecorder';
import './takePlayback';
import { takeTitle } from './takeTitle';

const StudioContext = createContext<LazyRecorder | null>(null);
const LEFTOVERS_AFTER_MS = 3000;

export function StudioProvider({ client, userId, texts, children }: { client: BackendClient; userId: string; texts: Texts; children: ReactNode }) {
  const textsNow = useRef(texts);
  textsNow.current = texts;
  const recorder = useMemo(
    () => new LazyRecorder({ client, userId, takeTitle: (start) => takeTitle(textsNow.current, start) }),
    // One recorder per signed-in user; a language change does not end a recording.
    [client, userId],
  );
  // Leftovers of an earlier page are cleared once the window has started: opening the recordings'
  // database must not hold up the start's own reads.
  useEffect(() => {
    const later = window.setTimeout(() => {
      void import('./PartStore')
        .then(({ liveFolders, partStore, purgeLeftovers }) => partStore().then((store) => purgeLeftovers(store, liveFolders)))
        .then((removed) => removed && console.info(`studio: removed ${removed} parts an earlier page left unsent`))
        .catch((error) => console.error('studio leftovers', error));
    }, LEFTOVERS_AFTER_MS);
    return () => window.clearTimeout(later);
  }, []);
  return <StudioContext.Provider value={recorder}>{children}</StudioContext.Provider>;
}

const NONE: StudioSnapshot = { state: { kind: 'idle' }, threadId: null, posting: false, publishError: null };
const noSubscribe = () => () => {};

/** The window's recorder and its newest state; without a provider, none (nothing to record with). */
export function useStudio(): { recorder: LazyRecorder | null; snapshot: StudioSnapshot } {
  const recorder = useContext(StudioContext);
  const snapshot = useSyncExternalStore(recorder?.subscribe ?? noSubscribe, () => recorder?.snapshot ?? NONE);
  return { recorder, snapshot };
}
