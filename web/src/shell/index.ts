// The page's side of the desktop program's script interface, `window.__VELL_SHELL__`, which the
// program installs in its own app windows only. Everything else in the page reaches the program
// through this module, so it is the one place that knows the object's shape.

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type Unlisten = () => void;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export interface VellShell {
  invoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __VELL_SHELL__?: VellShell;
  }
}

function shell(): VellShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__VELL_SHELL__;
}

/** True in every window of the desktop program (and of the mobile shell), false in a browser. */
export function hasShell(): boolean {
  return shell() !== undefined;
}

function required(): VellShell {
  const found = shell();
  if (!found) throw new Error('not running inside the desktop program');
  return found;
}

/** One command; resolves with its answer, rejects with its error value. No time limit. */
export function invoke<T = unknown>(cmd: string, args?: unknown, options?: InvokeOptions): Promise<T> {
  try {
    return required().invoke(cmd, args, options) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export function listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  try {
    return required().listen(event, handler as (event: ShellEvent) => void);
  } catch (error) {
    return Promise.reject(error);
  }
}

// The plug-in commands the page uses.

/** A count above 0 shows it; null removes the badge. */
export function setBadgeCount(count: number | null): Promise<void> {
  return invoke('plugin:window|set_badge_count', { value: count });
}

export const notification = {
  isPermissionGranted: () => invoke<boolean>('plugin:notification|is_permission_granted'),
  requestPermission: () => invoke<string>('plugin:notification|request_permission'),
  notify: (title: string, body: string) => invoke<void>('plugin:notification|notify', { title, body }),
};

export interface ShellUpdate {
  version: string;
  currentVersion?: string;
  body?: string | null;
  date?: string | null;
}

export const updater = {
  check: () => invoke<ShellUpdate | null>('plugin:updater|check'),
  /** Resolves only once the package's signature was verified and the package installed. */
  downloadAndInstall: () => invoke<void>('plugin:updater|download_and_install'),
};

export const processControl = {
  restart: () => invoke<void>('plugin:process|restart'),
};
