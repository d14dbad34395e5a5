import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getConnectivity, markOffline, resetConnectivity } from './connectivity';
import { wireConnectivity } from './away';

// Each case wires a page of its own on a clock of its own, so no case depends on what the one
// before it left behind.
describe('the page wiring of connectivity', () => {
  let visibility: DocumentVisibilityState = 'visible';
  let unwire: () => void = () => {};

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-12-21T09:00:00Z') });
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    resetConnectivity();
    unwire = wireConnectivity();
  });

  afterEach(() => {
    unwire();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('is wired once however often it is asked', () => {
    expect(wireConnectivity()).toBe(unwire);
    window.dispatchEvent(new Event('offline'));
    window.dispatchEvent(new Event('online'));
    expect(getConnectivity().generation).toBe(1);
  });

  const generation = () => getConnectivity().generation;
  const later = (ms: number) => vi.advanceTimersByTime(ms);

  it('follows the window going offline and online, keeping the time of the data shown', () => {
    const since = new Date('2026-12-21T08:30:00Z');
    markOffline(since);
    window.dispatchEvent(new Event('offline'));
    expect(getConnectivity()).toEqual({ online: false, since, generation: 0 });
    window.dispatchEvent(new Event('online'));
    expect(getConnectivity()).toEqual({ online: true, since, generation: 1 });
  });

  it('reloads once on focus after a minute away, not after 59 seconds', () => {
    const before = generation();
    window.dispatchEvent(new Event('blur'));
    later(59_000);
    window.dispatchEvent(new Event('focus'));
    expect(generation()).toBe(before);
    window.dispatchEvent(new Event('blur'));
    later(60_000);
    window.dispatchEvent(new Event('focus'));
    expect(generation()).toBe(before + 1);
  });

  it('counts a hidden page as away and its return as seen', () => {
    const before = generation();
    visibility = 'hidden';
    document.dispatchEvent(new Event('visibilitychange'));
    later(61_000);
    visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(generation()).toBe(before + 1);
  });

  it('reloads on the first tick after the computer slept, and not on ordinary ticks', () => {
    later(60_000);
    const before = generation();
    later(45_000);
    expect(generation()).toBe(before);
    // A sleep: the clock jumps while no timer runs.
    vi.setSystemTime(Date.now() + 5 * 60_000);
    later(15_000);
    expect(generation()).toBe(before + 1);
  });
});
