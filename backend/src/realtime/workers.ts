// The realtime workers of the gateway: processes of their own, each serving a share of the
// WebSocket connections, handed to them in turn as they are upgraded. The gateway keeps what
// they hold together (the registry) and starts a worker again when one stops; the sockets it
// served are gone, and their clients join again.
import { fork, type ChildProcess } from 'node:child_process';
import type { IncomingMessage } from 'node:http';
import type { Socket } from 'node:net';
import { dirname, join } from 'node:path';
import type { Duplex } from 'node:stream';
import { fileURLToPath } from 'node:url';
import type { Config } from '../config.ts';
import type { FromWorker, ToWorker } from './ipc.ts';
import type { Holding, Registry } from './registry.ts';
import type { Faults, SessionLimits } from './session.ts';

// The socket's own handle stops reading (net.Socket has no public way to say so: pause() only
// stops handing over what its handle goes on reading).
function stopReading(socket: Socket): void {
  const handle = (socket as unknown as { _handle?: { reading?: boolean; readStop?(): number } })._handle;
  if (!handle?.readStop) return;
  handle.reading = false;
  handle.readStop();
}

const entry = join(dirname(fileURLToPath(import.meta.url)), 'worker.ts');
const restartMs = 1000;
const stopMs = 5000;

interface Worker {
  child: ChildProcess;
  started: boolean;
  ready: boolean; // started, and taking sockets
  // What its channels hold in the registry, to be given back if it stops.
  holdings: Map<string, { holding: Holding; n: number }>;
  faultAnswers: Map<number, (dropped: number) => void>;
}

export class Workers {
  private readonly slots: (Worker | undefined)[];
  private turn = 0;
  private stopping = false;
  private nextFaults = 1;

  constructor(private readonly config: Config, private readonly limits: SessionLimits, private readonly registry: Registry,
    private readonly faults: Faults, count: number) {
    this.slots = Array.from({ length: Math.max(1, count) }, () => undefined);
  }

  async start(): Promise<void> {
    await Promise.all(this.slots.map((_, i) => this.spawn(i)));
  }

  private ready(): Worker[] {
    return this.slots.filter((w): w is Worker => !!w?.ready);
  }

  // The next ready worker in turn takes the socket, with what was read of it so far.
  handOver(req: IncomingMessage, socket: Duplex, head: Buffer): boolean {
    const ready = this.ready();
    if (!ready.length) return false;
    const worker = ready[this.turn++ % ready.length];
    const tcp = socket as Socket;
    // What was read of the socket so far goes along; then the gateway stops reading it, so no
    // byte the client sends next can land here instead of in the worker (the socket stays open
    // here until the worker has it).
    tcp.pause();
    const early: Buffer[] = [head];
    for (let chunk: Buffer | null; (chunk = tcp.read()) !== null;) early.push(chunk);
    stopReading(tcp);
    const message: ToWorker = { kind: 'upgrade', method: req.method ?? 'GET', url: req.url ?? '/', headers: req.headers,
      head: Buffer.concat(early).toString('base64') };
    worker.child.send(message, tcp, (err) => { if (err) tcp.destroy(); });
    return true;
  }

  // The faults of every worker at once; answers how many sockets were dropped.
  async setFaults(faults: Partial<Faults>, dropSockets: boolean): Promise<number> {
    const live = this.ready();
    const answers = live.map((w) => new Promise<number>((resolve) => {
      const id = this.nextFaults++;
      w.faultAnswers.set(id, resolve);
      w.child.send({ kind: 'faults', id, faults, dropSockets } satisfies ToWorker);
    }));
    return (await Promise.all(answers)).reduce((a, b) => a + b, 0);
  }

  // Every worker stopped at once, as by a crash (a test's fault); each is started again.
  kill(): number {
    const live = this.ready();
    for (const w of live) {
      w.ready = false; // no socket is handed to it on its way out
      w.child.kill('SIGKILL');
    }
    return live.length;
  }

  async stop(): Promise<void> {
    this.stopping = true;
    await Promise.all(this.slots.map(async (w) => {
      if (!w || w.child.exitCode !== null) return;
      const exited = new Promise((resolve) => w.child.once('exit', resolve));
      w.child.send({ kind: 'stop' } satisfies ToWorker, () => {});
      const timer = setTimeout(() => w.child.kill('SIGKILL'), stopMs);
      await exited;
      clearTimeout(timer);
    }));
    await this.registry.settled();
  }

  private spawn(slot: number): Promise<void> {
    const child = fork(entry, [], { execArgv: process.execArgv, stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    const worker: Worker = { child, started: false, ready: false, holdings: new Map(), faultAnswers: new Map() };
    this.slots[slot] = worker;
    return new Promise((resolve, reject) => {
      child.on('message', (m: FromWorker) => {
        if (m.kind === 'ready') { worker.ready = worker.started = true; return resolve(); }
        if (m.kind === 'failed') return reject(new Error(`a realtime worker did not start: ${m.message}`));
        this.heard(worker, m);
      });
      // A worker whose channel is gone takes no more sockets, even before it has exited.
      child.once('disconnect', () => { worker.ready = false; });
      child.once('exit', (code, signal) => {
        const started = worker.started;
        this.gone(worker);
        if (!started) return reject(new Error(`a realtime worker stopped while starting (${signal ?? code})`));
        if (this.stopping) return;
        console.error(`realtime worker stopped (${signal ?? code}): starting it again`);
        this.restart(slot);
      });
      child.send({ kind: 'start', config: this.config, limits: this.limits, faults: this.faults } satisfies ToWorker);
    });
  }

  // A worker that cannot start (the database away) is tried again until it starts.
  private restart(slot: number): void {
    setTimeout(() => {
      if (this.stopping) return;
      this.spawn(slot).catch((err) => {
        console.error('realtime worker:', (err as Error).message);
        this.restart(slot);
      });
    }, restartMs).unref();
  }

  private heard(worker: Worker, m: FromWorker): void {
    const answer = (id: number, ok: boolean) => {
      if (worker.child.connected) worker.child.send({ kind: 'answer', id, ok } satisfies ToWorker);
    };
    switch (m.kind) {
      case 'join': {
        const joined = this.registry.join(m.holding, m.limit);
        if (joined === false) return answer(m.id, false);
        this.hold(worker, m.holding, +1);
        return void joined.then(() => answer(m.id, true));
      }
      case 'leave':
        this.hold(worker, m.holding, -1);
        return void this.registry.leave(m.holding);
      case 'replace':
        this.hold(worker, m.now, +1);
        this.hold(worker, m.old, -1);
        return void this.registry.replace(m.old, m.now).then(() => answer(m.id, true));
      case 'faults-done':
        worker.faultAnswers.get(m.id)?.(m.dropped);
        worker.faultAnswers.delete(m.id);
    }
  }

  private hold(worker: Worker, holding: Holding, step: 1 | -1): void {
    const key = JSON.stringify([holding.account, holding.role, [...holding.deletes].sort()]);
    const n = (worker.holdings.get(key)?.n ?? 0) + step;
    if (n > 0) worker.holdings.set(key, { holding, n });
    else worker.holdings.delete(key);
  }

  // A stopped worker's channels are gone: the registry forgets them.
  private gone(worker: Worker): void {
    for (const { holding, n } of worker.holdings.values()) for (let i = 0; i < n; i++) void this.registry.leave(holding);
    worker.holdings.clear();
    for (const answer of worker.faultAnswers.values()) answer(0);
    worker.faultAnswers.clear();
    worker.ready = false;
  }
}
