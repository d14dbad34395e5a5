// Which keys the page takes for itself, decided apart from the window's listener.
import type { Platform } from '../bridge/platform';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  defaultPrevented: boolean;
}

export const isMacPlatform = (platform: Platform) => platform === 'macos' || platform === 'web-macos';

/** Cmd stands for Ctrl on macOS. */
const command = (event: KeyPress, mac: boolean) => (mac ? event.metaKey : event.ctrlKey);

export interface FullScreenContext {
  mac: boolean;
  /** View "chat", no tag screen, a thread shown. */
  threadShown: boolean;
  fullScreen: boolean;
  /** A dialog, an alert dialog or a menu is open. */
  overlayOpen: boolean;
}

/** "toggle" for Ctrl+Shift+F, "off" for Escape, else null. */
export function fullScreenShortcut(event: KeyPress, context: FullScreenContext): 'toggle' | 'off' | null {
  if (event.defaultPrevented) return null;
  if (command(event, context.mac) && event.shiftKey && !event.altKey && event.key.toLowerCase() === 'f') {
    return context.threadShown ? 'toggle' : null;
  }
  if (event.key === 'Escape' && context.fullScreen && !context.overlayOpen) return 'off';
  return null;
}

export interface SpaceShortcutContext {
  mac: boolean;
  spaces: number;
  overlayOpen: boolean;
}

/** Ctrl+1 … Ctrl+9: the index of the space to show, or null to let the key through. */
export function spaceShortcut(event: KeyPress, context: SpaceShortcutContext): number | null {
  if (event.defaultPrevented || event.shiftKey || event.altKey || !command(event, context.mac) || context.overlayOpen) return null;
  if (!/^[1-9]$/.test(event.key)) return null;
  const index = Number(event.key) - 1;
  return context.spaces >= 2 && index < context.spaces ? index : null;
}

export function fullScreenKeyLabel(platform: Platform): string {
  return isMacPlatform(platform) ? '⌘⇧F' : 'Ctrl+Shift+F';
}
