// Per account, which sections are folded or fully shown, and whether the thread is full screen.
import { useCallback, useEffect, useMemo, useState } from 'react';

export const SECTION_KEYS = ['favourites', 'agents', 'people', 'groups', 'tags'] as const;
export type SectionKey = (typeof SECTION_KEYS)[number];

export interface SidebarState {
  folded: SectionKey[];
  all: SectionKey[];
  fullScreen: boolean;
}

export const DEFAULT_SIDEBAR: SidebarState = { folded: [], all: [], fullScreen: false };

export const sidebarStorageKey = (accountId: string) => `vell_sidebar:${accountId}`;

const keysOf = (value: unknown): SectionKey[] =>
  Array.isArray(value) ? SECTION_KEYS.filter((key) => value.includes(key)) : [];

/** Only known section keys and a full screen of exactly true; anything unreadable is the default. */
export function readSidebarState(text: string | null): SidebarState {
  try {
    const value: unknown = JSON.parse(text ?? '{}');
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return { ...DEFAULT_SIDEBAR };
    const stored = value as Record<string, unknown>;
    return { folded: keysOf(stored.folded), all: keysOf(stored.all), fullScreen: stored.fullScreen === true };
  } catch {
    return { ...DEFAULT_SIDEBAR };
  }
}

function load(accountId: string | null): SidebarState {
  if (!accountId) return { ...DEFAULT_SIDEBAR };
  try {
    return readSidebarState(localStorage.getItem(sidebarStorageKey(accountId)));
  } catch {
    return { ...DEFAULT_SIDEBAR };
  }
}

function save(accountId: string | null, state: SidebarState): void {
  if (!accountId) return;
  try {
    localStorage.setItem(sidebarStorageKey(accountId), JSON.stringify(state));
  } catch {
    // The change lasts until the page reloads.
  }
}

const toggled = (list: SectionKey[], key: SectionKey) => (list.includes(key) ? list.filter((k) => k !== key) : [...list, key]);

export interface SidebarControls {
  folded(key: SectionKey): boolean;
  toggleFolded(key: SectionKey): void;
  showAll(key: SectionKey): boolean;
  toggleShowAll(key: SectionKey): void;
  fullScreen: boolean;
  setFullScreen(on: boolean): void;
}

export function useSidebarControls(accountId: string | null): SidebarControls {
  const [state, setState] = useState<{ account: string | null; value: SidebarState }>(() => ({ account: accountId, value: load(accountId) }));
  // A change of account reads that account's state.
  const current = state.account === accountId ? state.value : load(accountId);
  useEffect(() => {
    if (state.account !== accountId) setState({ account: accountId, value: load(accountId) });
  }, [accountId, state.account]);

  const change = useCallback(
    (next: (value: SidebarState) => SidebarState) =>
      setState((before) => {
        const base = before.account === accountId ? before.value : load(accountId);
        const value = next(base);
        save(accountId, value);
        return { account: accountId, value };
      }),
    [accountId],
  );

  return useMemo(
    () => ({
      folded: (key) => current.folded.includes(key),
      toggleFolded: (key) => change((s) => ({ ...s, folded: toggled(s.folded, key) })),
      showAll: (key) => current.all.includes(key),
      toggleShowAll: (key) => change((s) => ({ ...s, all: toggled(s.all, key) })),
      fullScreen: current.fullScreen,
      setFullScreen: (on) => change((s) => ({ ...s, fullScreen: on })),
    }),
    [current, change],
  );
}
