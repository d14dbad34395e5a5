// The storage service under /storage/v1: uploads (multipart form or raw body, with or without
// overwrite), signed addresses and their reads, public reads and downloads with a sign-in.
// Who may write, read and sign is decided by the database as the caller (storage.may_*).
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { join } from 'node:path';
import type { Config } from '../config.ts';
import { runAs } from '../db.ts';
import { callerOf, HttpError, readJson, sendJson, type Caller, type Context } from '../http.ts';
import type { Module } from '../module.ts';
import { fileOf, parseKey, splitObjectPath, type ObjectKey } from './keys.ts';
import { findObject, putReceived } from './objects.ts';
import { parseRange } from './range.ts';
import { receiveUpload } from './receive.ts';
import { storeSeedFiles } from './seed.ts';
import { checkSignedToken, signObject } from './signing.ts';

const maxSignSeconds = 7 * 24 * 3600;

const fail = (status: number, error: string, message: string) =>
  new HttpError(status, { statusCode: String(status), error, message });

// Each database keeps its own objects, so test databases never share files.
export const storageRoot = (config: Config) => join(config.data_dir, 'storage', config.db_name);

function keyOf(rest: string): ObjectKey {
  const split = splitObjectPath(rest);
  if (!split) throw fail(400, 'InvalidKey', 'Invalid key');
  const key = parseKey(split.bucket, split.name);
  if (typeof key === 'string') throw fail(400, 'InvalidKey', key);
  return key;
}

async function may(ctx: Context, caller: Caller, what: 'read' | 'write', key: ObjectKey): Promise<void> {
  const { known, ok } = await runAs(ctx.pool, caller.role, caller.claims, async (db) => {
    const r = await db.query<{ known: boolean; ok: boolean }>(
      `select exists (select 1 from storage.buckets where id = $1) as known, storage.may_${what}($1, $2) as ok`,
      [key.bucket, key.name]);
    return r.rows[0];
  });
  if (!known) throw fail(404, 'Bucket not found', 'Bucket not found');
  if (!ok) {
    throw what === 'write' ? fail(403, 'Unauthorized', 'new row violates row-level security policy')
      : fail(404, 'not_found', 'Object not found');
  }
}

async function upload(req: IncomingMessage, res: ServerResponse, ctx: Context, key: ObjectKey, caller: Caller) {
  await may(ctx, caller, 'write', key);
  const body = await receiveUpload(req, storageRoot(ctx.config), ctx.config.storage_upload_max_bytes);
  const upsert = req.method === 'PUT' || String(req.headers['x-upsert'] ?? '').toLowerCase() === 'true';
  const owner = typeof caller.claims.sub === 'string' ? caller.claims.sub : null;
  const put = await putReceived(ctx.pool, storageRoot(ctx.config), key,
    { contentType: body.contentType, cacheControl: body.cacheControl, owner, upsert }, body);
  if (!put.ok) throw fail(409, 'Duplicate', 'The resource already exists');
  sendJson(res, 200, { Id: put.id, Key: `${key.bucket}/${key.name}` });
}

async function sign(req: IncomingMessage, res: ServerResponse, ctx: Context, key: ObjectKey, caller: Caller) {
  const body = (await readJson(req)) as { expiresIn?: unknown } | undefined;
  const expiresIn = body?.expiresIn;
  if (typeof expiresIn !== 'number' || !Number.isInteger(expiresIn) || expiresIn < 1 || expiresIn > maxSignSeconds) {
    throw fail(400, 'InvalidRequest', 'expiresIn must be a whole number of seconds');
  }
  await may(ctx, caller, 'read', key);
  if (!(await findObject(ctx.pool, key))) throw fail(404, 'not_found', 'Object not found');
  const token = signObject(key, expiresIn, ctx.config.secrets.jwt_secret);
  const path = `${encodeURIComponent(key.bucket)}/${key.name.split('/').map(encodeURIComponent).join('/')}`;
  sendJson(res, 200, { signedURL: `/object/sign/${path}?token=${token}` });
}

// What a public bucket shows in place: the types its use needs (pictures for avatars, the
// update files for releases). Anything else is served as a download, so a page uploaded
// there never runs as the back end's own address.
const shownInPlace: Record<string, RegExp> = {
  avatars: /^image\/(png|jpeg|gif|webp|avif)$/i,
  releases: /^(application\/(json|octet-stream|gzip|x-gzip|zip|x-tar|x-xz|x-bzip2|vnd\.debian\.binary-package|x-apple-diskimage|x-msdownload|pgp-signature)|text\/plain)(;.*)?$/i,
};

function typeHeaders(bucket: string, contentType: string): Record<string, string> {
  const rule = shownInPlace[bucket];
  if (!rule || rule.test(contentType)) return { 'Content-Type': contentType };
  return { 'Content-Type': 'application/octet-stream', 'Content-Disposition': 'attachment' };
}

async function serve(req: IncomingMessage, res: ServerResponse, ctx: Context, key: ObjectKey) {
  const meta = await findObject(ctx.pool, key);
  const file = fileOf(storageRoot(ctx.config), key);
  const info = meta && file ? await stat(file).catch(() => null) : null;
  if (!meta || !file || !info) throw fail(404, 'not_found', 'Object not found');
  const size = info.size;
  const headers: Record<string, string> = {
    ...typeHeaders(key.bucket, meta.content_type), 'X-Content-Type-Options': 'nosniff',
    'Accept-Ranges': 'bytes', ETag: meta.etag,
    'Last-Modified': meta.updated_at.toUTCString(), 'Cache-Control': meta.cache_control ?? 'no-cache',
  };
  const range = parseRange(req.headers.range, size);
  if (range.kind === 'unsatisfiable') {
    res.writeHead(416, { ...headers, 'Content-Range': `bytes */${size}`, 'Content-Length': '0' });
    return void res.end();
  }
  const [status, start, end] = range.kind === 'part' ? [206, range.start, range.end] : [200, 0, size - 1];
  if (status === 206) headers['Content-Range'] = `bytes ${start}-${end}/${size}`;
  headers['Content-Length'] = String(size === 0 ? 0 : end - start + 1);
  res.writeHead(status, headers);
  if (req.method === 'HEAD' || size === 0) return void res.end();
  await new Promise<void>((resolve, reject) => {
    createReadStream(file, { start, end }).on('error', reject).on('end', resolve).pipe(res);
  });
}

// Routes below /storage/v1/object, tried in order: the first whose method and prefix match.
type Handler = (req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context, key: ObjectKey) => Promise<void>;
const routes: { methods: string[]; prefix: string; handler: Handler }[] = [
  { methods: ['POST'], prefix: '/object/sign/', handler: (req, res, url, ctx, key) => sign(req, res, ctx, key, callerOf(ctx, req, url)) },
  {
    methods: ['GET', 'HEAD'], prefix: '/object/sign/', handler: async (req, res, url, ctx, key) => {
      const why = checkSignedToken(url.searchParams.get('token') ?? '', key, ctx.config.secrets.jwt_secret);
      if (why) throw fail(400, 'InvalidJWT', why);
      await serve(req, res, ctx, key);
    },
  },
  {
    methods: ['GET', 'HEAD'], prefix: '/object/public/', handler: async (req, res, _url, ctx, key) => {
      const pub = await runAs(ctx.pool, 'anon', {}, (db) =>
        db.query('select 1 from storage.buckets where id = $1 and public', [key.bucket]));
      if (pub.rowCount === 0) throw fail(404, 'not_found', 'Object not found');
      await serve(req, res, ctx, key);
    },
  },
  {
    methods: ['GET', 'HEAD'], prefix: '/object/authenticated/', handler: async (req, res, url, ctx, key) => {
      await may(ctx, callerOf(ctx, req, url), 'read', key);
      await serve(req, res, ctx, key);
    },
  },
  {
    methods: ['GET', 'HEAD'], prefix: '/object/', handler: async (req, res, url, ctx, key) => {
      await may(ctx, callerOf(ctx, req, url), 'read', key);
      await serve(req, res, ctx, key);
    },
  },
  { methods: ['POST', 'PUT'], prefix: '/object/', handler: (req, res, url, ctx, key) => upload(req, res, ctx, key, callerOf(ctx, req, url)) },
];

const storage: Module = {
  prefix: '/storage/v1',
  async start(ctx) {
    await storeSeedFiles(ctx.pool, storageRoot(ctx.config)).catch((err) => console.error('storage seed:', err.message));
  },
  async handle(req, res, url, ctx) {
    const path = url.pathname.slice('/storage/v1'.length);
    const route = routes.find((r) => r.methods.includes(req.method ?? '') && path.startsWith(r.prefix));
    if (!route) throw fail(404, 'not_found', 'no route matched with those values');
    await route.handler(req, res, url, ctx, keyOf(path.slice(route.prefix.length)));
  },
};

export default storage;
