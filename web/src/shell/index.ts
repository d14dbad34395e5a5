// The page's side of the desktop program's script interface, `window.__VELL_SHELL__`, which the
// program installs in its own app windows only. Everything else in the page reaches the program
// through this module. Commands, events and the badge go straight to that object; each plug-in
// wrapper is loaded by dynamic import the first time it is needed, so a page in a browser never
// loads them.
import { invoke as invokeCore } from './core';
import { emit, emitTo, listen as listenCore } from './event';
import type { InvokeOptions, ShellEvent, Unlisten } from './types';
import type { ShellUpdate } from './plugins/updater';
import type { ShellFetchInit } from './plugins/http';

export type { InvokeOptions, ShellEvent, Unlisten, VellShell } from './types';
export type { ShellUpdate } from './plugins/updater';
export type { ShellFetchInit } from './plugins/http';

/** True in every window of the desktop program (and of the mobile shell), false in a browser. */
export function hasShell(): boolean {
  return typeof window !== 'undefined' && window.__VELL_SHELL__ !== undefined;
}

/** One command; resolves with its answer, rejects with its error value. No time limit. */
export function invoke<T = unknown>(cmd: string, args?: unknown, options?: InvokeOptions): Promise<T> {
  return invokeCore<T>(cmd, args, options);
}

/** Listens to an event of this window (or of all windows); resolves with the way to stop. */
export function listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  return listenCore<T>(event, handler);
}

export const events = { emit, emitTo };

export { setBadgeCount } from './window';

export const notification = {
  isPermissionGranted: async () => (await import('./plugins/notification')).isPermissionGranted(),
  requestPermission: async () => (await import('./plugins/notification')).requestPermission(),
  notify: async (title: string, body: string) => (await import('./plugins/notification')).sendNotification(title, body),
};

export const updater = {
  check: async (): Promise<ShellUpdate | null> => (await import('./plugins/updater')).check(),
  /** Resolves only once the package's signature was verified and the package installed. */
  downloadAndInstall: async () => (await import('./plugins/updater')).downloadAndInstall(),
};

export const processControl = {
  exit: async (code = 0) => (await import('./plugins/process')).exit(code),
  /** Does not settle: the program saves its windows and starts again. */
  restart: async () => (await import('./plugins/process')).relaunch(),
};

export const opener = {
  openUrl: async (url: string) => (await import('./plugins/opener')).openUrl(url),
  revealItemInDir: async (path: string) => (await import('./plugins/opener')).revealItemInDir(path),
};

/** A fetch made by the program: https addresses, and http ones of this machine's servers. */
export async function shellFetch(input: string | URL, init?: ShellFetchInit): Promise<Response> {
  return (await import('./plugins/http')).fetch(input, init);
}
