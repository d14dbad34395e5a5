// The shape of the program's script interface object, `window.__VELL_SHELL__`.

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
