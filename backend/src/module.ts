// What a service of the gateway offers: requests under its prefix and, optionally,
// WebSocket upgrades, plus start and stop hooks (for listeners and timers).
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import type { Context } from './http.ts';

export interface Module {
  prefix: string;
  start?(ctx: Context): Promise<void>;
  stop?(): Promise<void>;
  handle(req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context): Promise<void>;
  upgrade?(req: IncomingMessage, socket: Duplex, head: Buffer, url: URL, ctx: Context): void;
}
