// One joined channel of one socket: its topic, the subscriber it acts for and its bindings.
import type { Role } from '../db.ts';
import type { Claims } from '../jwt.ts';
import type { Binding } from './bindings.ts';
import type { Frame } from './frames.ts';

export interface Subscriber { role: Role; claims: Claims }

export interface Channel {
  topic: string;
  joinRef: string | null;
  subscriber: Subscriber;
  bindings: Binding[];
  send(frame: Frame): void;
  sendText(text: string): void; // a frame already encoded
}

// A token past its expiry stops delivery until an access_token push brings a valid one.
export function canReceive(ch: Channel, nowSeconds = Date.now() / 1000): boolean {
  const exp = ch.subscriber.claims.exp;
  return typeof exp !== 'number' || exp > nowSeconds;
}
