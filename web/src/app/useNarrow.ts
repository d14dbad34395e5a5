import { useSyncExternalStore } from 'react';
import { NARROW_WIDTH } from '../menu/placement';

const query = () => window.matchMedia(`(max-width: ${NARROW_WIDTH - 0.02}px)`);

/** The window is narrower than 640 pixels. */
export function useNarrow(): boolean {
  return useSyncExternalStore(
    (changed) => {
      const list = query();
      list.addEventListener('change', changed);
      return () => list.removeEventListener('change', changed);
    },
    () => query().matches,
    () => false,
  );
}
