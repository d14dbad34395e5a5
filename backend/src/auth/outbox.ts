// Where mail and text messages go on this machine: a file of JSON lines that tests and
// developers read, and the latest messages in memory for the service-key endpoint.
import { appendFileSync, chmodSync, existsSync, mkdirSync } from 'node:fs';
import { dirname } from 'node:path';

export interface OutboxMessage { at: string; channel: 'email' | 'sms'; to: string; subject: string; text: string; code?: string; link?: string }

const kept: OutboxMessage[] = [];
const keep = 500;

export function deliver(file: string, message: Omit<OutboxMessage, 'at'>): void {
  const entry: OutboxMessage = { at: new Date().toISOString(), ...message };
  kept.push(entry);
  if (kept.length > keep) kept.shift();
  mkdirSync(dirname(file), { recursive: true });
  const fresh = !existsSync(file);
  appendFileSync(file, JSON.stringify(entry) + '\n', { mode: 0o600 });
  if (fresh) chmodSync(file, 0o600);
  // The log names the address only: the code itself stays in the outbox.
  console.log(`outbox: ${entry.channel} "${entry.subject}" to ${entry.to}`);
}

export function messagesTo(address?: string): OutboxMessage[] {
  return address ? kept.filter((m) => m.to === address) : [...kept];
}
