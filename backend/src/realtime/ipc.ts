// What the gateway and its realtime workers say to each other over a worker's IPC channel.
import type { Config } from '../config.ts';
import type { Holding } from './registry.ts';
import type { Faults, SessionLimits } from './session.ts';

// The gateway to a worker. An upgrade comes with the socket itself as the message's handle.
export type ToWorker =
  | { kind: 'start'; config: Config; limits: SessionLimits; faults: Faults }
  | { kind: 'upgrade'; method: string; url: string; headers: Record<string, string | string[] | undefined>; head: string }
  | { kind: 'faults'; id: number; faults: Partial<Faults>; dropSockets: boolean }
  | { kind: 'answer'; id: number; ok: boolean }
  | { kind: 'stop' };

// A worker to the gateway.
export type FromWorker =
  | { kind: 'ready' }
  | { kind: 'failed'; message: string }
  | { kind: 'join'; id: number; holding: Holding; limit: number }
  | { kind: 'leave'; holding: Holding }
  | { kind: 'replace'; id: number; old: Holding; now: Holding }
  | { kind: 'faults-done'; id: number; dropped: number };

// The registry as a worker reaches it: each question waits for the gateway's answer; a leave
// is told and not answered. Messages on one channel keep their order, so a leave sent after a
// join is counted after it.
export class RegistryClient {
  private next = 1;
  private readonly waiting = new Map<number, (ok: boolean) => void>();

  constructor(private readonly send: (m: FromWorker) => void) {}

  join(holding: Holding, limit: number): Promise<boolean> {
    return this.ask((id) => ({ kind: 'join', id, holding, limit }));
  }

  leave(holding: Holding): void {
    this.send({ kind: 'leave', holding });
  }

  async replace(old: Holding, now: Holding): Promise<void> {
    await this.ask((id) => ({ kind: 'replace', id, old, now }));
  }

  answered(id: number, ok: boolean): void {
    this.waiting.get(id)?.(ok);
    this.waiting.delete(id);
  }

  private ask(message: (id: number) => FromWorker): Promise<boolean> {
    const id = this.next++;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.send(message(id));
    });
  }
}
