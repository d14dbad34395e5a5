import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { request } from 'node:http';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { loadConfig } from '../src/config.ts';
import { signJwt } from '../src/jwt.ts';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const people: Partial<Record<Who, SupabaseClient>> = {};
let ready: Promise<void> | undefined;
before(() => (ready ??= (async () => {
  b = await startBackend('vell_test_storage');
  for (const who of ['owner', 'member', 'guest', 'outsider'] as Who[]) people[who] = await b.signIn(who);
})()));
let done = false;
after(async () => { if (!done) { done = true; await b?.stop(); } });

const as = (who: Who) => people[who]!.storage;
const bytes = (text: string) => new TextEncoder().encode(text);
const pathOf = (who: Who, ext = 'txt') => `${(ids as Record<string, string>)[who]}/${randomUUID()}.${ext}`;
const errorOf = (r: { error: unknown }) => (r.error as { statusCode?: string; message?: string } | null);

describe('uploads', () => {
  test('a Blob goes as a form, raw bytes as they are; both read back with their type', async () => {
    const blobPath = pathOf('member', 'webm');
    const up = await as('member').from('attachments').upload(blobPath, new Blob([bytes('voice')], { type: 'audio/webm' }));
    assert.equal(up.error, null);
    assert.equal(up.data!.fullPath, `attachments/${blobPath}`);
    const rawPath = pathOf('member', 'json');
    assert.equal((await as('member').from('attachments').upload(rawPath, bytes('{"a":1}'), { contentType: 'application/json' })).error, null);
    for (const [p, type, text] of [[blobPath, 'audio/webm', 'voice'], [rawPath, 'application/json', '{"a":1}']]) {
      const down = await as('member').from('attachments').download(p);
      assert.equal(down.error, null);
      assert.equal(down.data!.type, type);
      assert.equal(await down.data!.text(), text);
    }
  });

  const cases: { name: string; who: Who; path: (first: string) => string; upsert?: boolean; expect: string | null }[] = [
    { name: 'the same path again without overwrite', who: 'member', path: (p) => p, expect: '409' },
    { name: 'the same path with overwrite', who: 'member', path: (p) => p, upsert: true, expect: null },
    { name: 'someone else\'s folder', who: 'guest', path: (p) => p, upsert: true, expect: '403' },
    { name: 'another person\'s prefix for a new object', who: 'member', path: () => pathOf('owner'), expect: '403' },
    // The address is resolved before it is sent: this lands in the owner's folder.
    { name: 'a parent folder in the path', who: 'member', path: () => `${ids.member}/../${ids.owner}/x.txt`, expect: '403' },
    { name: 'a bucket that does not exist', who: 'member', path: () => pathOf('member'), expect: '404' },
  ];
  test('overwrite, prefixes and bad keys, as a table', async () => {
    const first = pathOf('member');
    assert.equal((await as('member').from('attachments').upload(first, bytes('one'))).error, null);
    for (const c of cases) {
      const bucket = c.name.startsWith('a bucket') ? 'nowhere' : 'attachments';
      const r = await as(c.who).from(bucket).upload(c.path(first), bytes('two'), { upsert: c.upsert ?? false });
      assert.equal(errorOf(r)?.statusCode ?? null, c.expect, c.name);
    }
    const now = await as('member').from('attachments').download(first);
    assert.equal(await now.data!.text(), 'two');
    // Sent as they stand (no address normalising on the way), bad keys are refused.
    const token = (await people.member!.auth.getSession()).data.session!.access_token;
    for (const raw of [`${ids.member}/../../../escape.txt`, `${ids.member}/..%2F..%2Fescape.txt`, `${ids.member}/.hidden`, `${ids.member}//x`]) {
      const status = await new Promise<number>((resolve, reject) => {
        const req = request(`${b.url}/storage/v1/object/attachments/${raw}`, { method: 'POST',
          headers: { apikey: b.anon, Authorization: `Bearer ${token}`, 'Content-Type': 'text/plain' } }, (res) => {
          res.resume();
          resolve(res.statusCode!);
        });
        req.on('error', reject);
        req.end('x');
      });
      assert.ok(status === 400 || status === 404, `${raw}: ${status}`); // the gateway resolves dots before routing
    }
    const anon = await b.client().storage.from('avatars').upload(pathOf('member'), bytes('x'));
    assert.equal(errorOf(anon)?.statusCode, '403');
  });
});

describe('reads', () => {
  let shared: string; // the owner's file, posted in the common thread
  let studioPart: string;
  before(async () => {
    await ready;
    shared = pathOf('owner', 'bin');
    const data = new Uint8Array(1000).map((_, i) => i % 256);
    assert.equal((await as('owner').from('attachments').upload(shared, data, { contentType: 'video/mp4' })).error, null);
    const att = await people.owner!.from('attachments').insert({ family_id: ids.space, bucket: 'attachments',
      object_path: shared, mime_type: 'video/mp4', byte_size: 1000 }).select('id').single();
    assert.equal(att.error, null);
    const msg = await people.owner!.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.owner, kind: 'file', attachment_ids: [att.data!.id] });
    assert.equal(msg.error, null);
    studioPart = `${ids.owner}/recordings/${ids.projects}/${randomUUID()}/000000.webm`;
    assert.equal((await as('owner').from('attachments').upload(studioPart, new Blob([bytes('part')], { type: 'video/webm' }),
      { upsert: true })).error, null);
  });

  test('signing: for the uploader and readers of a message naming it, not for others', async () => {
    const table: [Who, boolean][] = [['owner', true], ['member', true], ['guest', false], ['outsider', false]];
    for (const [who, ok] of table) {
      const r = await as(who).from('attachments').createSignedUrl(shared, 3600);
      assert.equal(r.error === null, ok, who);
    }
  });

  test('signed addresses: valid, expired, tampered and for another object', async () => {
    const { data } = await as('member').from('attachments').createSignedUrl(shared, 3600);
    const good = await fetch(data!.signedUrl, { headers: { Origin: 'http://localhost:5173' } });
    assert.equal(good.status, 200);
    assert.equal(good.headers.get('access-control-allow-origin'), '*');
    assert.equal((await good.arrayBuffer()).byteLength, 1000);
    const url = new URL(data!.signedUrl);
    const token = url.searchParams.get('token')!;
    const secret = loadConfig().secrets.jwt_secret;
    const expired = signJwt({ url: `attachments/${shared}`, role: 'signed_object', iat: 1, exp: 2 }, secret);
    const other = signJwt({ url: `attachments/${studioPart}`, role: 'signed_object', iat: 1, exp: 4102444800 }, secret);
    const asUser = (await people.member!.auth.getSession()).data.session!.access_token;
    const tampered = token.slice(0, -3) + (token.endsWith('aaa') ? 'bbb' : 'aaa');
    for (const [name, t] of [['expired', expired], ['tampered', tampered], ['another object', other], ['a sign-in token', asUser]]) {
      url.searchParams.set('token', t);
      const r = await fetch(url);
      assert.equal(r.status, 400, name);
      assert.equal((await r.json()).error, 'InvalidJWT');
    }
  });

  test('ranges answer 206 with the asked bytes, 416 past the end', async () => {
    const { data } = await as('owner').from('attachments').createSignedUrl(shared, 60);
    const table: [string, number, string | null, number[]][] = [
      ['bytes=0-9', 206, 'bytes 0-9/1000', [0, 9]],
      ['bytes=990-', 206, 'bytes 990-999/1000', [990, 999]],
      ['bytes=-5', 206, 'bytes 995-999/1000', [995, 999]],
      ['bytes=1000-', 416, 'bytes */1000', []],
      ['items=1-2', 200, null, [0, 999]],
    ];
    for (const [range, status, contentRange, span] of table) {
      const r = await fetch(data!.signedUrl, { headers: { Range: range } });
      assert.equal(r.status, status, range);
      assert.equal(r.headers.get('content-range'), contentRange, range);
      const body = new Uint8Array(await r.arrayBuffer());
      if (span.length) {
        assert.equal(body.length, span[1] - span[0] + 1, range);
        assert.equal(body[0], span[0] % 256, range);
      }
    }
  });

  test('public buckets read without sign-in; the private one does not', async () => {
    const avatar = pathOf('member', 'png');
    assert.equal((await as('member').from('avatars').upload(avatar, new Blob([bytes('png')], { type: 'image/png' }))).error, null);
    const pub = await fetch(as('member').from('avatars').getPublicUrl(avatar).data.publicUrl);
    assert.equal(pub.status, 200);
    assert.equal(pub.headers.get('content-type'), 'image/png');
    const priv = await fetch(as('owner').from('attachments').getPublicUrl(shared).data.publicUrl);
    assert.equal(priv.status, 404);
  });

  test('the seeded attachments have their files', async () => {
    const { data } = await as('member').from('attachments')
      .createSignedUrl(`${ids.owner}/5a000000-0000-4000-8000-000000000002.png`, 60);
    const r = await fetch(data!.signedUrl);
    assert.equal(r.status, 200);
    assert.equal(r.headers.get('content-type'), 'image/png');
  });

  test('the update manifest: published with the service key only, read by anyone', async () => {
    const manifest = JSON.stringify({ version: '1.2.3', platforms: {} });
    assert.equal(errorOf(await as('owner').from('releases').upload('latest.json', bytes(manifest), { upsert: true }))?.statusCode, '403');
    const up = await b.admin().storage.from('releases').upload('latest.json', bytes(manifest), { contentType: 'application/json', upsert: true });
    assert.equal(up.error, null);
    const r = await fetch(`${b.url}/storage/v1/object/public/releases/latest.json`);
    assert.equal(r.status, 200);
    assert.deepEqual(await r.json(), { version: '1.2.3', platforms: {} });
  });

  test('Studio parts download for the people of the thread in the path only', async () => {
    const table: [Who, boolean][] = [['owner', true], ['guest', true], ['outsider', false]];
    for (const [who, ok] of table) {
      const r = await as(who).from('attachments').download(studioPart);
      assert.equal(r.error === null, ok, who);
      if (ok) assert.equal(await r.data!.text(), 'part');
    }
  });
});

describe('object keys', () => {
  test('only plain segments inside the storage folder', async () => {
    const { parseKey, fileOf } = await import('../src/storage/keys.ts');
    const table: [string, string, boolean][] = [
      ['attachments', 'a/b.png', true], ['attachments', 'a/../b', false], ['attachments', '../b', false],
      ['attachments', 'a//b', false], ['attachments', '/a', false], ['attachments', 'a/.b', false],
      ['attachments', 'a\\b', false], ['attachments', 'a/b\u0000', false], ['../x', 'a', false], ['Attachments', 'a', false],
    ];
    for (const [bucket, name, ok] of table) {
      const key = parseKey(bucket, name);
      assert.equal(typeof key !== 'string', ok, `${bucket} ${name}`);
      if (typeof key !== 'string') assert.ok(fileOf('/srv/store', key)!.startsWith('/srv/store/'));
    }
  });
});
