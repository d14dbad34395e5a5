// A realtime worker: a process of its own serving the WebSocket connections the gateway hands
// it, with a hub of its own (a listener and judging connections). Sending to many sockets and
// judging their changes thus never holds up the gateway's other requests, and the workers
// share the sockets between them.
import type { IncomingMessage } from 'node:http';
import type { Socket } from 'node:net';
import WebSocket, { WebSocketServer } from 'ws';
import { openPool } from '../db.ts';
import { Hub } from './hub.ts';
import { RegistryClient, type FromWorker, type ToWorker } from './ipc.ts';
import { Session, type Faults, type SessionLimits } from './session.ts';

// Judging runs on connections of its own, so their plans stay warm.
const judgingConnections = 10;
const pingMs = 30_000;

const tell = (m: FromWorker) => process.send?.(m);
const registry = new RegistryClient(tell);
const faults: Faults = { suppressJoinReplies: false };
let served: { hub: Hub; wss: WebSocketServer; limits: SessionLimits; secret: string } | undefined;

// A socket that no longer answers pings (a peer gone without closing) is ended, so its
// channels stop being served.
const alive = new WeakMap<WebSocket, boolean>();
const pinger = setInterval(() => {
  for (const ws of served?.wss.clients ?? []) {
    if (alive.get(ws) === false) { ws.terminate(); continue; }
    alive.set(ws, false);
    ws.ping();
  }
}, pingMs);

async function start(m: Extract<ToWorker, { kind: 'start' }>): Promise<void> {
  const { config } = m;
  Object.assign(faults, m.faults);
  // A frame larger than the limit closes the socket (1009) before it is read whole.
  const wss = new WebSocketServer({ noServer: true, maxPayload: config.realtime_frame_max_bytes });
  const hub = new Hub(config, openPool(config, config.db_name, judgingConnections, 'vell-realtime-judge'), registry);
  await hub.start();
  served = { hub, wss, limits: m.limits, secret: config.secrets.jwt_secret };
}

function upgrade(m: Extract<ToWorker, { kind: 'upgrade' }>, socket: Socket | undefined): void {
  if (!socket) return;
  if (!served) return void socket.destroy();
  const { hub, wss, limits, secret } = served;
  const apikey = new URL(m.url, 'http://gateway.invalid').searchParams.get('apikey') ?? '';
  // What the socket needs of its request: the handshake's method and headers.
  const req = { method: m.method, url: m.url, headers: m.headers } as unknown as IncomingMessage;
  wss.handleUpgrade(req, socket, Buffer.from(m.head, 'base64'), (ws) => {
    alive.set(ws, true);
    ws.on('pong', () => alive.set(ws, true));
    new Session(ws, hub, secret, apikey, faults, limits);
  });
}

async function stop(): Promise<void> {
  clearInterval(pinger);
  for (const ws of served?.wss.clients ?? []) ws.terminate();
  await served?.hub.stop();
  process.exit(0);
}

process.on('message', (m: ToWorker, handle?: unknown) => {
  switch (m.kind) {
    case 'start': return void start(m).then(() => tell({ kind: 'ready' }), (err) => {
      tell({ kind: 'failed', message: (err as Error).message });
      process.exit(1);
    });
    case 'upgrade': return upgrade(m, handle as Socket | undefined);
    case 'answer': return registry.answered(m.id, m.ok);
    case 'faults': {
      Object.assign(faults, m.faults);
      let dropped = 0;
      if (m.dropSockets) for (const ws of served?.wss.clients ?? []) { ws.terminate(); dropped++; }
      return tell({ kind: 'faults-done', id: m.id, dropped });
    }
    case 'stop': return void stop();
  }
});
// The gateway is gone: so are its sockets' reasons to be served.
process.on('disconnect', () => process.exit(0));
