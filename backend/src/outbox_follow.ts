// Prints what the outbox receives from now on, one line per message, so that whoever runs the
// program locally sees the sign-in codes and invitation links: `outbox_follow.ts`.
import { closeSync, existsSync, openSync, readSync, statSync, watchFile } from 'node:fs';
import { loadConfig } from './config.ts';

const file = loadConfig().outbox_file;
let offset = existsSync(file) ? statSync(file).size : 0;
let rest = '';

function line(text: string): string | null {
  try {
    const m = JSON.parse(text) as { channel?: string; to?: string; code?: string; link?: string; subject?: string };
    if (m.code) return `outbox: code ${m.code} for ${m.to}`;
    if (m.link) return `outbox: ${m.subject ?? 'mail'} for ${m.to}: ${m.link}`;
    return `outbox: ${m.subject ?? 'message'} for ${m.to}`;
  } catch {
    return null;
  }
}

function readNew(): void {
  if (!existsSync(file)) return;
  const size = statSync(file).size;
  if (size < offset) offset = 0; // the outbox was emptied
  if (size === offset) return;
  const buf = Buffer.alloc(size - offset);
  const fd = openSync(file, 'r');
  try { readSync(fd, buf, 0, buf.length, offset); } finally { closeSync(fd); }
  offset = size;
  const lines = (rest + buf.toString('utf8')).split('\n');
  rest = lines.pop() ?? '';
  for (const l of lines) {
    const out = l.trim() ? line(l) : null;
    if (out) console.log(out);
  }
}

watchFile(file, { interval: 300 }, readNew);
readNew();
