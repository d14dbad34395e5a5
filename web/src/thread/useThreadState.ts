import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { backend } from '../backend/client';
import { watchConnectivity } from '../connectivity';
import { cacheRead, cacheWrite } from '../space/cache';
import { ThreadState, type KeyValueCache, type ThreadSnapshot } from './ThreadState';

const offlineCache: KeyValueCache = { read: cacheRead, write: cacheWrite };

/** One thread's data for as long as its view lives; a refresh reads it again. */
export function useThreadState(threadId: string, me: string | null, focusId: string | null, cache: KeyValueCache = offlineCache): [ThreadState, ThreadSnapshot] {
  const state = useMemo(() => new ThreadState(backend(), cache), [cache]);
  const { generation } = watchConnectivity();
  useEffect(() => {
    void state.open(threadId, me, focusId);
  }, [state, threadId, me, focusId, generation]);
  useEffect(() => () => state.close(), [state]);
  const snapshot = useSyncExternalStore(state.subscribe, state.getSnapshot, state.getSnapshot);
  return [state, snapshot];
}
