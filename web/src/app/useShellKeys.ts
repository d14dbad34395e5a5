// The window's keyboard shortcuts and the browser's own context menu, for the signed-in shell.
import { useEffect, useRef } from 'react';
import { currentPlatform } from '../bridge/platform';
import { fullScreenShortcut, isMacPlatform, spaceShortcut } from './shortcuts';

export interface ShellKeys {
  threadShown: boolean;
  fullScreen: boolean;
  spaces: number;
  toggleFullScreen(): void;
  leaveFullScreen(): void;
  showSpace(index: number): void;
}

/** A dialog, an alert dialog or a menu is open somewhere on the page. */
export function overlayOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"]') !== null;
}

export function useShellKeys(keys: ShellKeys): void {
  const newest = useRef(keys);
  newest.current = keys;
  useEffect(() => {
    const mac = isMacPlatform(currentPlatform());
    const onKey = (event: KeyboardEvent) => {
      const k = newest.current;
      const full = fullScreenShortcut(event, { mac, threadShown: k.threadShown, fullScreen: k.fullScreen, overlayOpen: overlayOpen() });
      if (full === 'toggle') {
        event.preventDefault();
        k.toggleFullScreen();
        return;
      }
      if (full === 'off') {
        k.leaveFullScreen();
        return;
      }
      const space = spaceShortcut(event, { mac, spaces: k.spaces, overlayOpen: overlayOpen() });
      if (space !== null) {
        event.preventDefault();
        k.showSpace(space);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

/** The browser's own menu stays only in text fields. */
export function useNoPageContextMenu(): void {
  useEffect(() => {
    const onMenu = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (target?.closest?.('input, textarea')) return;
      event.preventDefault();
    };
    document.addEventListener('contextmenu', onMenu);
    return () => document.removeEventListener('contextmenu', onMenu);
  }, []);
}
