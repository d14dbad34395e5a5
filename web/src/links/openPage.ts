// Where a page opens: the page sheet (when a sheet layer is on screen and the address is one of
// its preview hosts), a page window of its own (desktop program), or the system.
import { useSyncExternalStore } from 'react';
import { invokeCommand } from '../bridge/commands';
import { inShell, isDesktop } from '../bridge/platform';
import { CRM_HOST } from '../crm/crmObject';
import { openUrl } from '../shell/plugins/opener';
import { isInside, isSheetAddress, isWindowAddress } from './hosts';
import { setSheetLink } from './openLink';

export interface SheetLayerLink {
  hosts: readonly string[];
  open: (address: string, title?: string) => void;
}

// The layers on screen, the last mounted on top: links open in the top one.
const layers: SheetLayerLink[] = [];
let layer: SheetLayerLink | null = null;
const watchers = new Set<() => void>();

function changed(): void {
  layer = layers.at(-1) ?? null;
  setSheetLink(layer ? (href) => openInSheet(href) : null);
  for (const watcher of watchers) watcher();
}

/** Called by a sheet layer while it is on screen; the answer takes it away again. */
export function pushSheetLayer(next: SheetLayerLink): () => void {
  layers.push(next);
  changed();
  return () => {
    const at = layers.lastIndexOf(next);
    if (at >= 0) layers.splice(at, 1);
    changed();
  };
}

export function useSheetLayer(): SheetLayerLink | null {
  return useSyncExternalStore((watch) => {
    watchers.add(watch);
    return () => watchers.delete(watch);
  }, () => layer);
}

/** Shows the address in the page sheet when it belongs there; answers whether it did. */
export function openInSheet(address: string, title?: string): boolean {
  if (!layer || !isSheetAddress(address) || !isInside(address, layer.hosts)) return false;
  layer.open(address, title);
  return true;
}

/** The path `tamo_open_app` takes for a CRM address ("c/…" and the query), or null. */
export function crmAppPath(address: string, host = CRM_HOST): string | null {
  try {
    const url = new URL(address);
    if (url.protocol !== 'https:' || url.hostname !== host || !url.pathname.startsWith('/c/')) return null;
    return url.pathname.slice(1) + url.search;
  } catch {
    return null;
  }
}

async function openWithSystem(address: string): Promise<void> {
  const path = isDesktop() ? crmAppPath(address) : null;
  // A failed hand-over counts as refused: the address opens in the browser.
  if (path !== null && (await invokeCommand<boolean>('tamo_open_app', { path }).catch(() => false)) === true) return;
  await openUrl(address);
}

export function openOutside(address: string): void {
  if (inShell()) {
    void openWithSystem(address).catch((error) => console.error('open link', error));
  } else {
    window.open(address, '_blank', 'noopener,noreferrer');
  }
}

export function canOpenInWindow(address: string, hosts: readonly string[] = layer?.hosts ?? []): boolean {
  return isDesktop() && isWindowAddress(address) && isSheetAddress(address) && !isInside(address, hosts);
}

export function openInWindow(address: string): void {
  if (!isDesktop() || !isSheetAddress(address)) return;
  invokeCommand('page_open', { url: address }).catch((error) => console.error('page window', error));
}
