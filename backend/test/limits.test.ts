// What one caller can hold, tried with the attacks that slowed everyone: slow filters in
// numbers, joins and channels by the thousand, huge frames and uploads, a flooded public
// chat, and input that used to be answered with 500. Limits are small here so the attacks
// meet them quickly.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import WebSocket from 'ws';
import { loadConfig } from '../src/config.ts';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
before(async () => {
  b = await startBackend('vell_test_limits', { env: {
    VELL_DB_STATEMENT_TIMEOUT_MS: '150', VELL_DB_CONNECTIONS_PER_CALLER: '3',
    VELL_REALTIME_CHANNELS_PER_SOCKET: '10', VELL_REALTIME_CHANNELS_PER_USER: '15', VELL_REALTIME_JOINS_PER_SECOND: '50', VELL_REALTIME_FRAMES_PER_SECOND: '100',
    VELL_REALTIME_FRAME_MAX_BYTES: '65536', VELL_STORAGE_UPLOAD_MAX_BYTES: '1048576', VELL_PUBLIC_CHAT_PER_MINUTE: '5' } });
  for (const who of ['owner', 'member', 'outsider'] as Who[]) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

const tokenOf = async (who: Who) => (await as[who]!.auth.getSession()).data.session!.access_token;
const rest = async (who: Who, path: string, init: RequestInit = {}) => fetch(`${b.url}/rest/v1/${path}`, { ...init,
  headers: { apikey: b.anon, Authorization: `Bearer ${await tokenOf(who)}`, 'Content-Type': 'application/json', ...init.headers } });

describe('the data API', () => {
  test('one caller\'s slow filters time out with 503 and leave the pool to the others', async () => {
    // Large texts in the outsider's own space, written straight into the table (people's
    // messages are bounded; triggers are skipped so no change capture carries them around).
    const config = loadConfig();
    const db = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_limits', user: 'postgres',
      password: config.secrets.db_superuser_password });
    await db.connect();
    await db.query('set session_replication_role = replica');
    await db.query(`insert into messages (conversation_id, sender_kind, kind, body)
      select $1, 'system', 'text', repeat('a', 1000000) || g from generate_series(1, 32) g`, [ids.elsewhereHome]);
    await db.end();
    const slow = () => rest('outsider', `messages?select=id&or=(body.ilike.*a*a*z*,transcript.ilike.*a*z*)&conversation_id=eq.${ids.elsewhereHome}`);
    let lastSlow = 0;
    const attack = Promise.all(Array.from({ length: 30 }, () => slow().then(async (r) => { lastSlow = Date.now(); return [r.status, (await r.json()).message]; })));
    await new Promise((r) => setTimeout(r, 50));
    const read = await rest('member', `messages?select=id&conversation_id=eq.${ids.projects}`);
    const readDone = Date.now();
    assert.equal(read.status, 200);
    const answers = await attack;
    assert.ok(readDone < lastSlow, 'the member\'s read waited for the attack');
    assert.deepEqual(answers.filter(([status, message]) => status !== 503 || !/took too long/.test(message)), []);
  });

  test('bad input gets a 400 with a clear message', async () => {
    const deep = '['.repeat(5000) + ']'.repeat(5000);
    const tooLong = `*${'a'.repeat(300)}*`;
    const cases: [string, RequestInit, RegExp][] = [
      ['messages%E0%A4%A?select=id', {}, /percent-encoding/],
      ['messages', { method: 'POST', body: `{"conversation_id":"${ids.projects}","card":${deep}}` }, /nests deeper/],
      [`messages?select=id&body=ilike.${tooLong}`, {}, /at most 200 characters/],
      ['messages?select=id&body=ilike.*a*b*c*d*e*f*g*', {}, /wildcards/],
      ['messages?select=id&body=match.(a)\\1', {}, /back references/],
      [`messages?select=id&or=(${'or('.repeat(19)}id.is.null${')'.repeat(20)}`, {}, /nest at most/],
    ];
    for (const [path, init, want] of cases) {
      const r = await rest('member', path, init);
      assert.equal(r.status, 400, path.slice(0, 60));
      assert.match((await r.json()).message, want);
    }
    const long = await as.member!.from('messages').insert({ conversation_id: ids.projects, sender_kind: 'human', sender_id: ids.member,
      kind: 'text', body: 'x'.repeat(100_001) });
    assert.equal(long.error?.code, '22001');
  });
});

describe('realtime', () => {
  async function socket(who: Who): Promise<{ ws: WebSocket; replies: Record<string, any>[]; closed: Promise<number> }> {
    const ws = new WebSocket(`${b.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${b.anon}&vsn=2.0.0`);
    const replies: Record<string, any>[] = [];
    ws.on('message', (d) => { const [, ref, , event, payload] = JSON.parse(d.toString()); if (event === 'phx_reply') replies.push({ ref, ...payload }); });
    const closed = new Promise<number>((r) => ws.on('close', (code) => r(code)));
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
      setTimeout(() => { ws.terminate(); reject(new Error('the socket did not open')); }, 5000).unref();
    });
    (ws as unknown as { token: string }).token = await tokenOf(who);
    return { ws, replies, closed };
  }
  const join = (ws: WebSocket, n: number) => ws.send(JSON.stringify([String(n), String(n), `realtime:c${n}`, 'phx_join',
    { config: { postgres_changes: [{ event: 'INSERT', schema: 'public', table: 'messages' }] }, access_token: (ws as unknown as { token: string }).token }]));
  const until = async (check: () => boolean) => {
    for (const end = Date.now() + 5000; !check(); await new Promise((r) => setTimeout(r, 20))) if (Date.now() > end) throw new Error('timed out');
  };

  test('channels per socket and per person are bounded; the refusals say why', async () => {
    const one = await socket('member');
    for (let i = 1; i <= 12; i++) join(one.ws, i);
    await until(() => one.replies.length === 12);
    const refused = one.replies.filter((r) => r.status === 'error').map((r) => r.response.reason);
    assert.equal(refused.length, 2);
    assert.match(refused[0], /at most 10 channels/);
    const two = await socket('member');
    for (let i = 1; i <= 8; i++) join(two.ws, i);
    await until(() => two.replies.length === 8);
    assert.equal(two.replies.filter((r) => r.status === 'ok').length, 5);
    assert.match(two.replies.find((r) => r.status === 'error')!.response.reason, /one person holds at most 15/);
    // Someone else still joins at once.
    const other = await socket('owner');
    join(other.ws, 1);
    await until(() => other.replies.length === 1);
    assert.equal(other.replies[0].status, 'ok');
    for (const s of [one, two, other]) s.ws.close();
  });

  test('the limit per person holds over sockets served by different workers, and workers that stop give their channels back', async () => {
    // Sockets go to the workers in turn: four sockets of one person are served by several.
    const sockets = await Promise.all([1, 2, 3, 4].map(() => socket('member')));
    sockets.forEach((s, k) => { for (let i = 1; i <= 5; i++) join(s.ws, k * 10 + i); });
    await until(() => sockets.every((s) => s.replies.length === 5));
    const replies = sockets.flatMap((s) => s.replies);
    assert.equal(replies.filter((r) => r.status === 'ok').length, 15);
    assert.equal(replies.filter((r) => /one person holds at most 15/.test(r.response.reason ?? '')).length, 5);

    const killed = await fetch(`${b.url}/realtime/v1/faults`, { method: 'POST',
      headers: { apikey: b.service, Authorization: `Bearer ${b.service}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ kill_workers: true }) });
    assert.equal(killed.status, 200);
    assert.ok((await killed.json()).killed >= 1);
    assert.deepEqual(await Promise.all(sockets.map((s) => s.closed)), [1006, 1006, 1006, 1006]);
    // The workers come back; the person's 15 channels went with the sockets that held them.
    let again: Awaited<ReturnType<typeof socket>> | undefined;
    for (const end = Date.now() + 15000; !again && Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
      again = await socket('member').catch(() => undefined);
    }
    assert.ok(again, 'no worker came back');
    for (let i = 1; i <= 10; i++) join(again.ws, i);
    await until(() => again!.replies.length === 10);
    assert.deepEqual(again.replies.map((r) => r.status), Array(10).fill('ok'));
    again.ws.close();
  });

  test('a frame past the size limit, or a flood of frames, closes the socket', async () => {
    const s = await socket('member');
    s.ws.send(JSON.stringify(['1', '1', 'phoenix', 'heartbeat', { pad: 'x'.repeat(200_000) }]));
    assert.equal(await s.closed, 1009);
    const flood = await socket('member');
    for (let i = 0; i < 500; i++) flood.ws.send(JSON.stringify([null, String(i), 'phoenix', 'heartbeat', {}]));
    assert.equal(await flood.closed, 1008);
  });
});

describe('storage and the public chat', () => {
  const storageRoot = () => join(loadConfig().data_dir, 'storage', 'vell_test_limits');

  test('a public bucket serves pictures in place and anything else as a download, never sniffed', async () => {
    const html = new Blob(['<script>alert(document.cookie)</script>'], { type: 'text/html' });
    const png = new Blob([new Uint8Array([137, 80, 78, 71])], { type: 'image/png' });
    for (const [name, blob] of [['page.html', html], ['face.png', png]] as const) {
      assert.equal((await as.member!.storage.from('avatars').upload(`${ids.member}/${name}`, blob)).error, null);
    }
    const page = await fetch(`${b.url}/storage/v1/object/public/avatars/${ids.member}/page.html`);
    assert.equal(page.headers.get('content-type'), 'application/octet-stream');
    assert.equal(page.headers.get('content-disposition'), 'attachment');
    assert.equal(page.headers.get('x-content-type-options'), 'nosniff');
    const face = await fetch(`${b.url}/storage/v1/object/public/avatars/${ids.member}/face.png`);
    assert.equal(face.headers.get('content-type'), 'image/png');
    assert.equal(face.headers.get('x-content-type-options'), 'nosniff');
  });

  test('an upload past the limit is cut off, raw or as a form, and leaves nothing behind', async () => {
    const big = new Uint8Array(3 * 1024 * 1024);
    const raw = await as.member!.storage.from('attachments').upload(`${ids.member}/big.bin`, big, { contentType: 'application/octet-stream' });
    assert.match(raw.error!.message, /maximum allowed size/);
    const form = await as.member!.storage.from('attachments').upload(`${ids.member}/big2.bin`, new Blob([big]));
    assert.match(form.error!.message, /maximum allowed size/);
    const incoming = join(storageRoot(), '.incoming');
    assert.deepEqual(existsSync(incoming) ? readdirSync(incoming) : [], []);
    assert.equal(existsSync(join(storageRoot(), 'attachments', ids.member, 'big.bin')), false);
    const small = await as.member!.storage.from('attachments').upload(`${ids.member}/small.bin`, new Blob([new Uint8Array(1000)]));
    assert.equal(small.error, null);
  });

  test('the public chat takes a few messages a minute from one client, then asks to wait', async () => {
    await b.admin().from('agents').update({ published: true, publication_origins: [] }).eq('id', ids.ada);
    const key = (await b.admin().from('agents').select('publication_key').eq('id', ids.ada).single()).data!.publication_key;
    const statuses: number[] = [];
    for (let i = 0; i < 7; i++) {
      const r = await fetch(`${b.url}/functions/v1/public-chat`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ key, text: `hello ${i}` }) });
      statuses.push(r.status);
      if (r.status === 429) assert.match((await r.json()).error, /try again in \d+ seconds/);
    }
    assert.deepEqual(statuses, [200, 200, 200, 200, 200, 429, 429]);
  });
});
