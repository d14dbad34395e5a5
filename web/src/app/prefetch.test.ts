import { describe, expect, it, vi } from 'vitest';
import { prefetchInTurn } from './prefetch';

describe('prefetchInTurn', () => {
  it('fetches one chunk per idle moment, in order, skipping a failure, and takes fetches added meanwhile', async () => {
    const idle: Array<() => void> = [];
    const order: string[] = [];
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fetches: Array<() => Promise<unknown>> = [
      async () => order.push('settings'),
      async () => { throw new Error('offline'); },
      async () => {
        order.push('tags');
        // A chunk that declares lazy screens of its own adds them while the turn runs.
        fetches.push(async () => order.push('supervision'));
      },
    ];
    const done = prefetchInTurn(fetches, (run) => idle.push(run));
    const settle = () => new Promise((r) => setTimeout(r, 0));
    const steps: number[] = [];
    while (idle.length) {
      idle.shift()!();
      await settle();
      steps.push(order.length);
    }
    await done;
    expect(order).toEqual(['settings', 'tags', 'supervision']);
    // Nothing is fetched until the first idle moment, then one at a time.
    expect(steps).toEqual([1, 1, 2, 3, 3]);
    expect(error).toHaveBeenCalledWith('prefetch', expect.any(Error));
    error.mockRestore();
  });
});
