// A screen whose code is a chunk of its own. Its chunk is fetched when the window is idle
// (see app/prefetch), so by the time the user opens it the code is there and the screen draws at
// once, with no fallback in between. Opened before that, it waits in the caller's Suspense.
import { lazy, useState, type ComponentType } from 'react';

export interface LazyScreen<P> {
  (props: P): React.ReactNode;
  /** Fetches the screen's code (once); the screen draws without waiting afterwards. */
  prefetch(): Promise<unknown>;
}

const screens: Array<() => Promise<unknown>> = [];

/** Adds a chunk of code other than a screen's to the fetches made while the window is idle. */
export function fetchWhenIdle(fetch: () => Promise<unknown>): void {
  screens.push(fetch);
}

/** Every lazy screen's fetch, in the order they were declared. */
export function lazyScreenFetches(): ReadonlyArray<() => Promise<unknown>> {
  return screens;
}

// A screen whose fetch failed is fetched again when it is opened anew, but not while React
// retries the render that just failed (that would fetch in a loop while offline).
const RETRY_AFTER_MS = 2000;

export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let ready: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  let failedAt: number | null = null;
  const fetchCode = (): Promise<ComponentType<P>> => {
    loading ??= load().then(
      (component) => (ready = component),
      (error: unknown) => {
        loading = null;
        failedAt = Date.now();
        throw error;
      },
    );
    return loading;
  };
  const waitingFor = () => lazy(() => fetchCode().then((component) => ({ default: component })));
  let waiting = waitingFor();
  const current = (): ComponentType<P> => {
    if (ready) return ready;
    if (failedAt !== null && Date.now() - failedAt >= RETRY_AFTER_MS) {
      failedAt = null;
      waiting = waitingFor();
    }
    return waiting as unknown as ComponentType<P>;
  };

  function Screen(props: P) {
    // Chosen once per mount, so a screen that began waiting is never swapped (and remounted) later.
    const [Shown] = useState(current);
    return <Shown {...props} />;
  }
  screens.push(fetchCode);
  return Object.assign(Screen, { prefetch: fetchCode });
}
