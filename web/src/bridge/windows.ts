import { setBadgeCount } from '../shell';
import { invokeCommand } from './commands';
import { listenUntilStopped } from './listeners';
import { inShell, isDesktop, isIosShell } from './platform';

const noop = () => {};

/** The thread this window was opened for ("index.html?thread=…"), in the desktop program. */
export function threadFromWindowUrl(): string | null {
  if (!isDesktop()) return null;
  return new URLSearchParams(window.location.search).get('thread');
}

/** Keeps the window's address and the saved layout on the thread it shows. */
export function reportWindowThread(thread: string | null): void {
  if (!isDesktop()) return;
  const url = new URL(window.location.href);
  if (thread === null) url.searchParams.delete('thread');
  else url.searchParams.set('thread', thread);
  window.history.replaceState(window.history.state, '', url);
  invokeCommand('window_thread', { thread }).catch(noop);
}

export function openAppWindow(thread: string | null): Promise<unknown> {
  return invokeCommand('window_open', { thread });
}

/** Every browser tab counts as a lead window; so does a window whose question fails. */
export async function askIsLead(): Promise<boolean> {
  if (!isDesktop()) return true;
  try {
    return (await invokeCommand<boolean>('window_is_lead')) !== false;
  } catch {
    return true;
  }
}

function documentFocused(): boolean {
  return typeof document !== 'undefined' && document.hasFocus();
}

/** Whether the user works in the program (any of its windows) or, in a browser, in this page. */
export async function isAppFocused(): Promise<boolean> {
  if (!isDesktop()) return document.visibilityState === 'visible' && documentFocused();
  try {
    return (await invokeCommand<boolean>('app_focused')) === true;
  } catch {
    return documentFocused();
  }
}

export function onLeadChange(handler: () => void): () => void {
  if (!isDesktop()) return noop;
  return listenUntilStopped('window-lead', () => handler());
}

export async function takePendingLink(): Promise<string | null> {
  if (!inShell()) return null;
  try {
    const link = await invokeCommand<string | null>('link_take');
    return typeof link === 'string' ? link : null;
  } catch {
    return null;
  }
}

export function onAppLink(handler: () => void): () => void {
  if (!inShell()) return noop;
  return listenUntilStopped('app-link', () => handler());
}

/** A count above 0 sets the badge; 0 removes it (never "0" on the icon). */
export function showBadge(count: number): void {
  if (!inShell()) return;
  setBadgeCount(count > 0 ? count : null).catch(noop);
}

export function onPushClicked(handler: (thread: string) => void): () => void {
  if (!isIosShell()) return noop;
  return listenUntilStopped<{ data?: { conversation_id?: unknown } }>('notificationClicked', (event) => {
    const thread = event.payload?.data?.conversation_id;
    if (typeof thread === 'string') handler(thread);
  });
}
