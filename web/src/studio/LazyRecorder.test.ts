import { describe, expect, it, vi } from 'vitest';
import type { BackendClient } from '../backend/client';
import { LazyRecorder } from './LazyRecorder';
import type { StudioSnapshot } from './SessionRecorder';

// A stand-in engine: records what it was asked, and changes its state as a take starts.
class Engine {
  static made = 0;
  calls: string[] = [];
  snapshot: StudioSnapshot = { state: { kind: 'idle' }, threadId: null, posting: false, publishError: null };
  private listeners = new Set<() => void>();
  constructor() {
    Engine.made += 1;
  }
  subscribe = (l: () => void) => {
    this.listeners.add(l);
    return () => void this.listeners.delete(l);
  };
  async start(source: string, threadId: string) {
    this.calls.push(`start ${source} ${threadId}`);
    this.snapshot = { ...this.snapshot, threadId };
    this.listeners.forEach((l) => l());
  }
  stop() {
    this.calls.push('stop');
  }
}

const options = { client: {} as BackendClient, userId: 'u', takeTitle: () => 'Take' };

describe('LazyRecorder', () => {
  it('is idle until its engine arrives; a take asked for meanwhile starts then, and its changes reach the listeners', async () => {
    let arrive!: () => void;
    const code = vi.fn(() => new Promise<never>((resolve) => (arrive = () => resolve({ SessionRecorder: Engine } as never))));
    const recorder = new LazyRecorder(options, code as never);
    const heard = vi.fn();
    recorder.subscribe(heard);
    expect(recorder.snapshot.state.kind).toBe('idle');
    recorder.stop();
    recorder.dismiss();
    const started = recorder.start('screen', 't1', 'f1');
    void recorder.start('camera', 't2', 'f1');
    arrive();
    await started;
    await Promise.resolve();
    expect(code).toHaveBeenCalledTimes(1);
    expect(recorder.snapshot.threadId).toBe('t2');
    expect(heard).toHaveBeenCalled();
    recorder.stop();
    const engine = (recorder as unknown as { engine: Engine }).engine;
    expect(engine.calls).toEqual(['start screen t1', 'start camera t2', 'stop']);
  });

  it('an engine that cannot be fetched is logged, leaves the Studio idle, and is fetched again at the next take', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const code = vi.fn<() => Promise<never>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue({ SessionRecorder: Engine } as never);
    const recorder = new LazyRecorder(options, code as never);
    await recorder.start('screen', 't1', 'f1');
    expect(error).toHaveBeenCalledWith('studio', expect.any(Error));
    expect(recorder.snapshot.threadId).toBeNull();
    await recorder.start('screen', 't1', 'f1');
    expect(recorder.snapshot.threadId).toBe('t1');
    expect(code).toHaveBeenCalledTimes(2);
    error.mockRestore();
  });
});
