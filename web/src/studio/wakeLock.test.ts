import { afterEach, describe, expect, it } from 'vitest';
import { keepAwake } from './capture';

describe('keeping the screen awake while recording', () => {
  let shown: DocumentVisibilityState = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => shown });
  afterEach(() => {
    delete (navigator as { wakeLock?: unknown }).wakeLock;
    shown = 'visible';
  });

  it('asks again when the page shows after the browser let go, and lets go at the end', async () => {
    const sentinels: { released: boolean; release(): Promise<void> }[] = [];
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async () => {
        const sentinel = { released: false, release: async () => void (sentinel.released = true) };
        sentinels.push(sentinel);
        return sentinel;
      },
    } });
    const release = keepAwake();
    await Promise.resolve();
    expect(sentinels).toHaveLength(1);
    // Hidden: the browser releases the lock by itself.
    shown = 'hidden';
    sentinels[0].released = true;
    document.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    expect(sentinels).toHaveLength(1);
    shown = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    expect(sentinels).toHaveLength(2);
    // Still held: showing again asks nothing.
    document.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    expect(sentinels).toHaveLength(2);
    release();
    expect(sentinels[1].released).toBe(true);
    document.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    expect(sentinels).toHaveLength(2);
  });

  it('does nothing where the web view has no wake lock', () => {
    expect(() => keepAwake()()).not.toThrow();
  });
});
