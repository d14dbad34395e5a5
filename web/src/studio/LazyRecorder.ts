// The window's Studio recorder as the shell holds it from the start: its engine (capture, parts,
// uploads, the device copy, the take) is a chunk of its own, fetched while the window is idle or
// at the first take. Until it is there the Studio is idle, which is all a window shows at start.
import { fetchWhenIdle } from '../kit/lazyScreen';
import type { Source } from './formats';
import type { SessionRecorder, SessionRecorderOptions, StudioSnapshot } from './SessionRecorder';

const IDLE_SNAPSHOT: StudioSnapshot = { state: { kind: 'idle' }, threadId: null, posting: false, publishError: null };

const engineCode = () => import('./SessionRecorder');
fetchWhenIdle(engineCode);

export class LazyRecorder {
  private engine: SessionRecorder | null = null;
  private loading: Promise<SessionRecorder> | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly options: SessionRecorderOptions, private readonly code = engineCode) {}

  get snapshot(): StudioSnapshot {
    return this.engine?.snapshot ?? IDLE_SNAPSHOT;
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  private ready(): Promise<SessionRecorder> {
    this.loading ??= this.code().then(
      ({ SessionRecorder }) => {
        const engine = new SessionRecorder(this.options);
        engine.subscribe(() => this.listeners.forEach((l) => l()));
        this.engine = engine;
        return engine;
      },
      (error: unknown) => {
        // Tried again at the next take.
        this.loading = null;
        throw error;
      },
    );
    return this.loading;
  }

  /** Starts a take once the engine is there; a take asked for while it loads starts then. */
  async start(source: Source, threadId: string, familyId: string): Promise<void> {
    let engine: SessionRecorder;
    try {
      engine = await this.ready();
    } catch (error) {
      console.error('studio', error);
      return;
    }
    return engine.start(source, threadId, familyId);
  }

  // With no engine yet there is no session: nothing to stop, post or close.
  stop(): void {
    this.engine?.stop();
  }

  async publish(title: string): Promise<void> {
    await this.engine?.publish(title);
  }

  dismiss(): void {
    this.engine?.dismiss();
  }
}
