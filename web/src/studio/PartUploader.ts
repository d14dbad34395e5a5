// One track's parts, sent one at a time in order: each is kept in the part store until the
// storage has it. A request that got no answer waits and tries again while the page lives; a
// refusal fails the track with what was refused. Once the track is stopped and every part is
// stored, the take is finished once.
import type { PartRecord } from './manifest';
import { partPath } from './paths';
import { NO_PROGRESS, type UploadProgress } from './progress';
import { retryWait, uploadFailure } from './retry';
import type { PartStore } from './PartStore';

export interface PartUploaderOptions {
  folder: string;
  extension: string;
  store: PartStore;
  upload(path: string, part: Blob): Promise<void>;
  /** Builds and stores the take from its parts; answers its attachment id. */
  finalize(parts: PartRecord[]): Promise<string>;
  progress(progress: UploadProgress): void;
  wait?: (ms: number) => Promise<void>;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class PartUploader {
  private next = 0;
  /** Parts kept and waiting, by number; sent strictly in number order. */
  private readonly waiting = new Set<number>();
  private keeping = 0;
  private readonly stored: PartRecord[] = [];
  private stopped = false;
  private working = false;
  private finished = false;
  private state: UploadProgress = { ...NO_PROGRESS };
  private settle!: { resolve(id: string): void; reject(error: Error): void };
  /** The take's attachment id, or the track's failure. */
  readonly done: Promise<string>;

  constructor(private readonly options: PartUploaderOptions) {
    this.done = new Promise<string>((resolve, reject) => (this.settle = { resolve, reject }));
    // A caller may only watch `progress`; the failure is still told there.
    this.done.catch(() => {});
  }

  get progress(): UploadProgress {
    return this.state;
  }

  private report(change: Partial<UploadProgress>) {
    this.state = { ...this.state, ...change };
    this.options.progress(this.state);
  }

  async add(part: Blob): Promise<void> {
    if (this.stopped) throw new Error('the track is stopped');
    if (part.size === 0) return;
    const seq = this.next++;
    this.keeping++;
    try {
      await this.options.store.put(partPath(this.options.folder, seq, this.options.extension), part);
    } finally {
      this.keeping--;
    }
    if (this.finished) return void this.options.store.remove(partPath(this.options.folder, seq, this.options.extension)).catch(() => {});
    this.waiting.add(seq);
    this.report({ recorded: this.next });
    void this.work();
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.report({});
    if (!this.working) void this.work();
  }

  private fail(reason: string) {
    if (this.finished) return;
    this.finished = true;
    this.stopped = true;
    this.report({ error: null, failed: reason });
    // Nothing can send these parts any more.
    for (const seq of this.waiting) void this.options.store.remove(partPath(this.options.folder, seq, this.options.extension)).catch(() => {});
    this.waiting.clear();
    this.settle.reject(new Error(reason));
  }

  private async work(): Promise<void> {
    if (this.working || this.finished) return;
    this.working = true;
    try {
      while (this.waiting.has(this.stored.length) && !this.finished) {
        const seq = this.stored.length;
        const path = partPath(this.options.folder, seq, this.options.extension);
        const part = await this.options.store.get(path);
        if (!part) return this.fail(`part ${seq} is missing on the device`);
        if (!(await this.send(seq, path, part))) return;
        this.waiting.delete(seq);
        this.stored.push({ seq, path, bytes: part.size });
        await this.options.store.remove(path).catch(() => {});
        this.report({ uploaded: this.stored.length, error: null });
      }
    } finally {
      this.working = false;
    }
    await this.finish();
  }

  /** True once stored; false when the track failed on a refusal. */
  private async send(seq: number, path: string, part: Blob): Promise<boolean> {
    const wait = this.options.wait ?? sleep;
    for (let failures = 1; ; failures++) {
      try {
        await this.options.upload(path, part);
        return true;
      } catch (error) {
        const failure = uploadFailure(error);
        if (failure.kind === 'refused') {
          this.fail(`part ${seq} was refused: ${failure.text}`);
          return false;
        }
        this.report({ error: failure.text });
        await wait(retryWait(failures));
      }
    }
  }

  private async finish(): Promise<void> {
    if (this.finished || !this.stopped || this.working || this.keeping > 0 || this.stored.length !== this.next) return;
    if (this.next === 0) return this.fail('the recording holds no part');
    this.finished = true;
    try {
      const id = await this.options.finalize([...this.stored]);
      this.report({ ready: true, attachmentId: id, error: null });
      this.settle.resolve(id);
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      this.report({ failed: text });
      this.settle.reject(new Error(text));
    }
  }
}
