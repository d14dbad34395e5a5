// The realtime service: row changes over WebSocket at /realtime/v1/websocket, served by
// workers of their own (see workers.ts), and, for tests with the service key, faults at
// /realtime/v1/faults (drop every socket, hold back join replies, kill the workers).
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import { callerOf, HttpError, readJson, sendJson, type Context } from '../http.ts';
import { verifyJwt } from '../jwt.ts';
import type { Module } from '../module.ts';
import { runAs } from '../db.ts';
import { Registry } from './registry.ts';
import type { Faults } from './session.ts';
import { Workers } from './workers.ts';

const keepChangesMs = 60_000;

let workers: Workers | undefined;
let sweep: NodeJS.Timeout | undefined;
const faults: Faults = { suppressJoinReplies: false };

function refuse(socket: Duplex, status: number, text: string): void {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

const realtime: Module = {
  prefix: '/realtime/v1',

  async start(ctx: Context) {
    const { config } = ctx;
    const registry = new Registry(ctx.pool);
    await registry.reset();
    workers = new Workers(config, {
      channelsPerSocket: config.realtime_channels_per_socket, channelsPerUser: config.realtime_channels_per_user,
      joinsPerSecond: config.realtime_joins_per_second, framesPerSecond: config.realtime_frames_per_second,
    }, registry, faults, config.realtime_workers);
    await workers.start();
    // Changes are kept a while, for listeners that come back to catch up from.
    sweep = setInterval(() => {
      runAs(ctx.pool, 'service_role', {}, (db) =>
        db.query(`delete from realtime.changes where created_at < now() - interval '${keepChangesMs / 1000} seconds'`))
        .catch((err) => console.error('realtime sweep:', err.message));
    }, keepChangesMs);
    sweep.unref();
  },

  async stop() {
    clearInterval(sweep);
    await workers?.stop();
  },

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer, url: URL, ctx: Context) {
    if (url.pathname !== '/realtime/v1/websocket' || !workers) return refuse(socket, 404, 'Not Found');
    const apikey = url.searchParams.get('apikey') ?? '';
    if (!verifyJwt(apikey, ctx.config.secrets.jwt_secret).ok) return refuse(socket, 401, 'Unauthorized');
    if ((url.searchParams.get('vsn') ?? '1.0.0') !== '2.0.0') return refuse(socket, 400, 'Bad Request');
    if (!workers.handOver(req, socket, head)) refuse(socket, 503, 'Service Unavailable');
  },

  async handle(req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context) {
    if (url.pathname !== '/realtime/v1/faults' || req.method !== 'POST') {
      throw new HttpError(404, { message: 'no route matched with those values' });
    }
    if (callerOf(ctx, req, url).role !== 'service_role') throw new HttpError(403, { message: 'the service key is needed' });
    const body = ((await readJson(req)) ?? {}) as { suppress_join_replies?: unknown; drop_sockets?: unknown; kill_workers?: unknown };
    if (typeof body.suppress_join_replies === 'boolean') faults.suppressJoinReplies = body.suppress_join_replies;
    const dropped = await workers!.setFaults(faults, body.drop_sockets === true);
    const killed = body.kill_workers === true ? workers!.kill() : 0;
    sendJson(res, 200, { suppress_join_replies: faults.suppressJoinReplies, dropped, killed });
  },
};

export default realtime;
