import { useSyncExternalStore } from 'react';

export interface Connectivity {
  online: boolean;
  /** When the data shown while offline was read; null while online or unknown. */
  since: Date | null;
  /** Every increase asks every data view to reload what it shows. */
  generation: number;
}

export const REFRESH_SPACING_MS = 10_000;

type Listener = (state: Connectivity) => void;

function initialState(): Connectivity {
  const online = typeof navigator === 'undefined' ? true : navigator.onLine !== false;
  return { online, since: null, generation: 0 };
}

let state: Connectivity = initialState();
const listeners = new Set<Listener>();
let lastRefresh = Number.NEGATIVE_INFINITY;
let refreshTimer: ReturnType<typeof setTimeout> | null = null;

export function getConnectivity(): Connectivity {
  return state;
}

export function subscribeConnectivity(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Applies a change; coming back online always adds a generation. */
export function updateConnectivity(change: Partial<Connectivity>): void {
  const candidate = { ...state, ...change };
  if (candidate.online && !state.online) candidate.generation = state.generation + 1;
  const same =
    candidate.online === state.online && candidate.since?.getTime() === state.since?.getTime() && candidate.generation === state.generation;
  if (same) return;
  state = candidate;
  for (const listener of [...listeners]) listener(state);
}

export function markOffline(since?: Date): void {
  updateConnectivity({ online: false, since: since ?? state.since });
}

export function markOnline(): void {
  updateConnectivity({ online: true, since: null });
}

/** Reloads every view now, or once when the 10-second spacing allows, never more often. */
export function requestRefresh(now: number = Date.now()): void {
  const earliest = lastRefresh + REFRESH_SPACING_MS;
  if (now < earliest) {
    refreshTimer ??= setTimeout(() => {
      refreshTimer = null;
      requestRefresh();
    }, earliest - now);
    return;
  }
  lastRefresh = now;
  updateConnectivity({ generation: state.generation + 1 });
}

/** A screen's view of the state, re-rendered on every change. */
export function watchConnectivity(): Connectivity {
  return useSyncExternalStore(subscribeConnectivity, getConnectivity, getConnectivity);
}

/** Back to the page's first state (for tests). */
export function resetConnectivity(online = true): void {
  if (refreshTimer !== null) clearTimeout(refreshTimer);
  refreshTimer = null;
  lastRefresh = Number.NEGATIVE_INFINITY;
  state = { online, since: null, generation: 0 };
  listeners.clear();
}
