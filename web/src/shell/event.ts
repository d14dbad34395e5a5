// The framework's event interface. A listener hears the events sent to its own window and
// those sent to all windows; the program delivers them to the page's script interface.
import { invoke, shellObject } from './core';
import type { ShellEvent, Unlisten } from './types';

export function listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  const shell = shellObject();
  if (!shell) return Promise.reject(new Error('not running inside the desktop program'));
  try {
    return shell.listen(event, handler as (event: ShellEvent) => void);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** To every window of the program. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', { event, payload: payload ?? null });
}

/** To the one window with this label. */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit_to', { target: { kind: 'WebviewWindow', label }, event, payload: payload ?? null });
}
