import { listen, type ShellEvent } from '../shell';

/**
 * Starts a shell listener and answers a stop function at once. The listener is only known once its
 * promise settles; a stop that comes first ends it as soon as it exists.
 */
export function listenUntilStopped<T>(event: string, handler: (event: ShellEvent<T>) => void): () => void {
  let stopped = false;
  let unlisten: (() => void) | null = null;
  listen<T>(event, (e) => {
    if (!stopped) handler(e);
  }).then(
    (stop) => {
      if (stopped) stop();
      else unlisten = stop;
    },
    (error) => console.error(`listen ${event}`, error),
  );
  return () => {
    stopped = true;
    unlisten?.();
    unlisten = null;
  };
}
