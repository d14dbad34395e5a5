// One WebSocket connection: heartbeats, joins and leaves of channels, token updates.
import type WebSocket from 'ws';
import { isRole } from '../db.ts';
import { verifyJwt } from '../jwt.ts';
import { parseBindings } from './bindings.ts';
import type { Channel, Subscriber } from './channel.ts';
import { encodeFrame, parseFrame, reply, type Frame } from './frames.ts';
import type { Hub } from './hub.ts';

export interface Faults { suppressJoinReplies: boolean }

// What one socket, and one person over all their sockets, may hold.
export interface SessionLimits { channelsPerSocket: number; channelsPerUser: number; joinsPerSecond: number; framesPerSecond: number }

export class Session {
  private readonly channels = new Map<string, Channel>();
  private joinTimes: number[] = [];
  private frames = { second: 0, count: 0 };

  constructor(private readonly ws: WebSocket, private readonly hub: Hub, private readonly secret: string,
    private readonly apikey: string, private readonly faults: Faults, private readonly limits: SessionLimits) {
    ws.on('message', (data, isBinary) => {
      if (!this.frameAllowed()) return ws.close(1008, 'too many frames');
      if (isBinary) return; // binary frames carry user broadcasts, which this back end does not relay
      const frame = parseFrame(data.toString());
      if (frame) this.onFrame(frame);
    });
    // A frame past the size limit (or any protocol fault) ends this socket only.
    ws.on('error', () => ws.terminate());
    ws.on('close', () => {
      for (const ch of this.channels.values()) hub.remove(ch);
      this.channels.clear();
    });
  }

  private send(frame: Frame): void {
    this.sendText(encodeFrame(frame));
  }

  private sendText(text: string): void {
    if (this.ws.readyState === this.ws.OPEN) this.ws.send(text);
  }

  private subscriberOf(token: string): Subscriber | string {
    const v = verifyJwt(token, this.secret);
    if (!v.ok) return v.expired ? 'Token has expired' : `Invalid token: ${v.reason}`;
    const role = v.claims.role ?? 'anon';
    if (!isRole(role) || role === 'auth_admin') return 'Invalid token: not a role of this back end';
    return { role, claims: v.claims };
  }

  private onFrame(f: Frame): void {
    if (f.topic === 'phoenix') {
      if (f.event === 'heartbeat') this.send(reply(f, 'ok', {}));
      return;
    }
    switch (f.event) {
      case 'phx_join': return void this.join(f).catch((err) => {
        console.error('realtime join:', (err as Error).message);
        this.send(reply(f, 'error', { reason: 'the channel could not be joined' }));
      });
      case 'phx_leave': return this.leave(f);
      case 'access_token': return void this.accessToken(f).catch((err) => console.error('realtime token:', (err as Error).message));
      default:
        // Broadcast and presence are accepted and ignored; other topics are unknown.
        if (!this.channels.has(f.topic) && f.ref) this.send(reply(f, 'error', { reason: 'unmatched topic' }));
    }
  }

  // Frames of this second: a socket sending far more than any client does is closed.
  private frameAllowed(now = Date.now()): boolean {
    const second = Math.floor(now / 1000);
    if (second !== this.frames.second) this.frames = { second, count: 0 };
    return ++this.frames.count <= this.limits.framesPerSecond;
  }

  // Joins within the last second, so a burst of joins cannot hold up everyone else's.
  private joinAllowed(now = Date.now()): boolean {
    this.joinTimes = this.joinTimes.filter((t) => now - t < 1000);
    if (this.joinTimes.length >= this.limits.joinsPerSecond) return false;
    this.joinTimes.push(now);
    return true;
  }

  private async join(f: Frame): Promise<void> {
    if (!f.topic.startsWith('realtime:')) return this.send(reply(f, 'error', { reason: 'unknown topic' }));
    if (!this.joinAllowed()) return this.send(reply(f, 'error', { reason: 'too many joins: try again in a second' }));
    const rejoin = this.channels.has(f.topic);
    if (!rejoin && this.channels.size >= this.limits.channelsPerSocket) {
      return this.send(reply(f, 'error', { reason: `a connection holds at most ${this.limits.channelsPerSocket} channels` }));
    }
    const old = this.channels.get(f.topic);
    if (old) this.hub.remove(old);
    this.channels.delete(f.topic);
    const token = typeof f.payload.access_token === 'string' ? f.payload.access_token : this.apikey;
    const subscriber = this.subscriberOf(token);
    if (typeof subscriber === 'string') return this.send(reply(f, 'error', { reason: subscriber }));
    const config = (f.payload.config ?? {}) as Record<string, unknown>;
    const bindings = parseBindings(config.postgres_changes, this.hub.catalog.tables);
    if (typeof bindings === 'string') return this.send(reply(f, 'error', { reason: bindings }));
    // A token whose role may not read a bound table at all is refused here, rather than every
    // later change failing for it.
    const unreadable = [...new Set(bindings.map((b) => b.table))].filter((t) => !this.hub.catalog.canRead(t, subscriber.role));
    if (unreadable.length) return this.send(reply(f, 'error', { reason: `this token cannot read ${unreadable.join(', ')}` }));
    const channel: Channel = { topic: f.topic, joinRef: f.joinRef, subscriber, bindings, send: (fr) => this.send(fr),
      sendText: (text) => this.sendText(text) };
    this.channels.set(f.topic, channel);
    const added = await this.hub.add(channel, this.limits.channelsPerUser);
    if (added === 'left') return;
    if (added === 'full') {
      if (this.channels.get(f.topic) === channel) this.channels.delete(f.topic);
      return this.send(reply(f, 'error', { reason: `one person holds at most ${this.limits.channelsPerUser} channels` }));
    }
    if (this.faults.suppressJoinReplies) return;
    this.send(reply(f, 'ok', {
      postgres_changes: bindings.map((b) => ({ id: b.id, event: b.event, schema: b.schema, table: b.table,
        ...(b.filter ? { filter: b.filter } : {}) })),
    }));
  }

  private leave(f: Frame): void {
    const ch = this.channels.get(f.topic);
    if (ch) this.hub.remove(ch);
    this.channels.delete(f.topic);
    this.send(reply(f, 'ok', {}));
  }

  // A valid token replaces the channel's subscriber; a bad one leaves it as it was (so an
  // expired subscriber stays stopped) and says why.
  private async accessToken(f: Frame): Promise<void> {
    const ch = this.channels.get(f.topic);
    const token = f.payload.access_token;
    if (!ch || typeof token !== 'string') return;
    const subscriber = this.subscriberOf(token);
    if (typeof subscriber === 'string') {
      this.send({ joinRef: ch.joinRef, ref: null, topic: f.topic, event: 'system',
        payload: { status: 'error', message: subscriber, extension: 'system', channel: f.topic.slice('realtime:'.length) } });
      return;
    }
    await this.hub.replaceSubscriber(ch, subscriber);
  }
}
