// The code of the screens a window does not show at start, fetched while it is idle: one chunk
// per idle moment, so a start or a typing burst is never held up by it.
import { lazyScreenFetches } from '../kit/lazyScreen';

type Idle = (run: () => void) => void;

// WebKit has no requestIdleCallback: there a short timer after the page's own work stands in.
const whenIdle: Idle = (run) => {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(run, { timeout: 2000 });
  else window.setTimeout(run, 200);
};

/** Fetches each of `fetches` in turn, each in an idle moment; a failure is logged and skipped. */
export function prefetchInTurn(fetches: ReadonlyArray<() => Promise<unknown>>, idle: Idle = whenIdle): Promise<void> {
  return new Promise((done) => {
    let next = 0;
    const step = () => {
      if (next >= fetches.length) return done();
      const fetchOne = fetches[next++];
      fetchOne().catch((error: unknown) => console.error('prefetch', error)).finally(() => idle(step));
    };
    idle(step);
  });
}

let started = false;

/** A window whose first screen never gets its data (offline, refused) still fetches by then. */
export const PREFETCH_AT_LATEST_MS = 5000;

/**
 * Starts fetching every lazy screen's code, once per page. Called when the window has drawn its
 * first screen with its data, so the start's own reads never queue behind it.
 */
export function prefetchWhenIdle(): void {
  if (started) return;
  started = true;
  void prefetchInTurn(lazyScreenFetches());
}
