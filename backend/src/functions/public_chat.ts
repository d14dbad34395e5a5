// "public-chat": the website chat bubble. GET widget.js is the script a site embeds with
// data-key set to an agent's publication key; a POST {key, text} from that script leaves the
// visitor's message in the agent's public thread. Only a published, active agent takes
// messages, and only from the origins it lists (when it lists any).
import { readFileSync } from 'node:fs';
import type { ServerResponse } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runAs } from '../db.ts';
import { HttpError, send, sendJson } from '../http.ts';
import { WindowCounter } from '../rate.ts';
import { objectBody, refuse, type Call } from './answer.ts';

const widget = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'widget.js'), 'utf8');
const maxText = 2000;

// Visitors are counted per client address, and each bubble key takes at most five times that
// in all, so no site (listed or not) can fill a space's public thread.
let perClient: WindowCounter | undefined;
let perKey: WindowCounter | undefined;

function admit(limit: number, client: string, key: string): void {
  perClient ??= new WindowCounter(limit, 60_000);
  perKey ??= new WindowCounter(limit * 5, 60_000);
  for (const r of [perClient.hit(client), perKey.hit(key)]) {
    if (!r.ok) throw new HttpError(429, { error: `too many messages: try again in ${r.retryAfter} seconds` }, { 'Retry-After': String(r.retryAfter) });
  }
}

export async function publicChat(call: Call, res: ServerResponse) {
  if (call.rest === 'widget.js' && (call.req.method === 'GET' || call.req.method === 'HEAD')) {
    return send(res, 200, widget, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'max-age=300' });
  }
  if (call.rest !== '' || call.req.method !== 'POST') throw refuse(404, 'no such function path');
  const body = await objectBody(call.req);
  const key = typeof body.key === 'string' ? body.key : '';
  const text = typeof body.text === 'string' ? body.text.trim() : '';
  if (!key) throw refuse(400, 'key is missing');
  if (!text || text.length > maxText) throw refuse(400, `text must hold 1 to ${maxText} characters`);
  admit(call.ctx.config.public_chat_per_minute, call.req.socket.remoteAddress ?? 'unknown', key);
  const origin = typeof call.req.headers.origin === 'string' ? call.req.headers.origin : null;
  const stored = await runAs(call.ctx.pool, 'service_role', {}, async (db) => {
    const agent = await db.query<{ id: string; family_id: string; origins: string[] | null }>(
      `select id, family_id, publication_origins as origins from agents
       where publication_key = $1 and published and active`, [key]);
    const a = agent.rows[0];
    if (!a) throw refuse(404, 'no published agent has this key');
    const origins = (a.origins ?? []).filter(Boolean);
    if (origins.length && (!origin || !origins.includes(origin))) throw refuse(403, 'this site may not use the key');
    const thread = await db.query<{ id: string }>(
      `select c.id from conversations c join conversation_members m on m.conversation_id = c.id
       where c.family_id = $1 and c.kind = 'public' and m.member_kind = 'agent' and m.member_id = $2
       order by c.created_at limit 1`, [a.family_id, a.id]);
    if (!thread.rows[0]) throw refuse(404, 'the agent has no public thread');
    await db.query(`insert into messages (conversation_id, sender_kind, kind, body) values ($1, 'visitor', 'text', $2)`,
      [thread.rows[0].id, text]);
    return true;
  });
  sendJson(res, 200, { ok: stored });
}
