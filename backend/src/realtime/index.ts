// The realtime service: row changes over WebSocket at /realtime/v1/websocket, and, for tests
// with the service key, faults at /realtime/v1/faults (drop every socket, hold back join replies).
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer } from 'ws';
import { callerOf, HttpError, readJson, sendJson, type Context } from '../http.ts';
import { verifyJwt } from '../jwt.ts';
import type { Module } from '../module.ts';
import { openPool } from '../db.ts';
import { Hub } from './hub.ts';
import { Session, type Faults, type SessionLimits } from './session.ts';

let hub: Hub | undefined;
let wss = new WebSocketServer({ noServer: true });
let limits: SessionLimits = { channelsPerSocket: 100, channelsPerUser: 200, joinsPerSecond: 20, framesPerSecond: 200 };
const faults: Faults = { suppressJoinReplies: false };
const judgingConnections = 10;

// A socket that no longer answers pings (a peer gone without closing) is ended, so its
// channels stop being served.
const alive = new WeakMap<object, boolean>();
let pinger: NodeJS.Timeout | undefined;
function pingAll(): void {
  for (const ws of wss.clients) {
    if (alive.get(ws) === false) { ws.terminate(); continue; }
    alive.set(ws, false);
    ws.ping();
  }
}

function refuse(socket: Duplex, status: number, text: string): void {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

const realtime: Module = {
  prefix: '/realtime/v1',

  async start(ctx: Context) {
    // A frame larger than the limit closes the socket (1009) before it is read whole.
    wss = new WebSocketServer({ noServer: true, maxPayload: ctx.config.realtime_frame_max_bytes });
    limits = { channelsPerSocket: ctx.config.realtime_channels_per_socket, channelsPerUser: ctx.config.realtime_channels_per_user,
      joinsPerSecond: ctx.config.realtime_joins_per_second, framesPerSecond: ctx.config.realtime_frames_per_second };
    // Judging runs on connections of its own, so their plans stay warm and a busy data API
    // never holds delivery up.
    hub = new Hub(ctx.config, openPool(ctx.config, ctx.config.db_name, judgingConnections, 'vell-realtime-judge'));
    await hub.start();
    pinger = setInterval(pingAll, 30_000);
    pinger.unref();
  },

  async stop() {
    clearInterval(pinger);
    for (const ws of wss.clients) ws.terminate();
    await hub?.stop();
  },

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer, url: URL, ctx: Context) {
    if (url.pathname !== '/realtime/v1/websocket' || !hub) return refuse(socket, 404, 'Not Found');
    const apikey = url.searchParams.get('apikey') ?? '';
    if (!verifyJwt(apikey, ctx.config.secrets.jwt_secret).ok) return refuse(socket, 401, 'Unauthorized');
    if ((url.searchParams.get('vsn') ?? '1.0.0') !== '2.0.0') return refuse(socket, 400, 'Bad Request');
    wss.handleUpgrade(req, socket, head, (ws) => {
      alive.set(ws, true);
      ws.on('pong', () => alive.set(ws, true));
      new Session(ws, hub!, ctx.config.secrets.jwt_secret, apikey, faults, limits);
    });
  },

  async handle(req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context) {
    if (url.pathname !== '/realtime/v1/faults' || req.method !== 'POST') {
      throw new HttpError(404, { message: 'no route matched with those values' });
    }
    if (callerOf(ctx, req, url).role !== 'service_role') throw new HttpError(403, { message: 'the service key is needed' });
    const body = ((await readJson(req)) ?? {}) as { suppress_join_replies?: unknown; drop_sockets?: unknown };
    if (typeof body.suppress_join_replies === 'boolean') faults.suppressJoinReplies = body.suppress_join_replies;
    let dropped = 0;
    if (body.drop_sockets === true) {
      for (const ws of wss.clients) { ws.terminate(); dropped++; }
    }
    sendJson(res, 200, { suppress_join_replies: faults.suppressJoinReplies, dropped });
  },
};

export default realtime;
