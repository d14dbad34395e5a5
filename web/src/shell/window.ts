// The framework's window interface as the page uses it: the badge count, the one window setter
// the program grants.
import { invoke } from './core';

/** A count above 0 shows it; null (or 0) removes the badge. */
export function setBadgeCount(count: number | null): Promise<void> {
  return invoke('plugin:window|set_badge_count', { value: count && count > 0 ? count : null });
}
