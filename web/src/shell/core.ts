// The framework's core script interface: command invocation through the object the program
// installs in its own app windows. Loaded by the first call that needs it.
import type { InvokeOptions, VellShell } from './types';

export function shellObject(): VellShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__VELL_SHELL__;
}

function required(): VellShell {
  const found = shellObject();
  if (!found) throw new Error('not running inside the desktop program');
  return found;
}

/**
 * One command with a JSON object of arguments, or raw bytes with request headers; resolves with
 * the answer and rejects with the command's error value. No time limit and no retry.
 */
export function invoke<T = unknown>(cmd: string, args?: unknown, options?: InvokeOptions): Promise<T> {
  try {
    return required().invoke(cmd, args, options) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}
