import { useEffect, useSyncExternalStore } from 'react';
import { backend } from '../backend/client';
import { SpaceStore } from './SpaceStore';
import type { SpaceState } from './types';

let pageStore: SpaceStore | null = null;

/** The page's one store of space data, made on first use. */
export function spaceStore(): SpaceStore {
  pageStore ??= new SpaceStore(backend());
  return pageStore;
}

/** The space data of the signed-in user; empty and silent without one. */
export function useSpaceState(userId: string | null): SpaceState {
  const store = spaceStore();
  useEffect(() => (userId ? store.start(userId) : undefined), [store, userId]);
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
