// Stored objects: their records in storage.objects and their bytes in files. A new file is
// written aside and moved into place inside the transaction that records it, so a refused or
// failed upload leaves neither a record nor a file behind.
import { createHash, randomUUID } from 'node:crypto';
import { mkdir, rename, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import type pg from 'pg';
import { runAs } from '../db.ts';
import { fileOf, type ObjectKey } from './keys.ts';

export interface StoredObject { id: string; content_type: string; cache_control: string | null; size: number; etag: string; updated_at: Date }

export interface ObjectMeta { contentType: string; cacheControl: string | null; owner: string | null; upsert: boolean }
export interface Upload extends ObjectMeta { bytes: Buffer }
// A body already received into a file of the incoming folder.
export interface Received { temp: string; size: number; etag: string }

export type PutResult = { ok: true; id: string } | { ok: false; duplicate: true };

export const incomingDir = (root: string) => join(root, '.incoming');

export async function putObject(pool: pg.Pool, root: string, key: ObjectKey, up: Upload): Promise<PutResult> {
  await mkdir(incomingDir(root), { recursive: true });
  const temp = join(incomingDir(root), randomUUID());
  await writeFile(temp, up.bytes);
  const etag = `"${createHash('md5').update(up.bytes).digest('hex')}"`;
  return putReceived(pool, root, key, up, { temp, size: up.bytes.length, etag });
}

export async function putReceived(pool: pg.Pool, root: string, key: ObjectKey, up: ObjectMeta, got: Received): Promise<PutResult> {
  const { temp, size, etag } = got;
  const file = fileOf(root, key);
  try {
    if (!file) throw new Error('object path outside the storage folder');
    return await runAs(pool, 'service_role', {}, async (db) => {
      const conflict = up.upsert
        ? `on conflict (bucket_id, name) do update set owner = excluded.owner, content_type = excluded.content_type,
             cache_control = excluded.cache_control, size = excluded.size, etag = excluded.etag, updated_at = now()`
        : 'on conflict (bucket_id, name) do nothing';
      const r = await db.query<{ id: string }>(
        `insert into storage.objects (bucket_id, name, owner, content_type, cache_control, size, etag)
         values ($1, $2, $3, $4, $5, $6, $7) ${conflict} returning id`,
        [key.bucket, key.name, up.owner, up.contentType, up.cacheControl, size, etag]);
      if (r.rowCount === 0) return { ok: false, duplicate: true } as const;
      await mkdir(dirname(file), { recursive: true });
      await rename(temp, file);
      return { ok: true, id: r.rows[0].id } as const;
    });
  } finally {
    await rm(temp, { force: true });
  }
}

export async function findObject(pool: pg.Pool, key: ObjectKey): Promise<StoredObject | null> {
  return runAs(pool, 'service_role', {}, async (db) => {
    const r = await db.query<StoredObject>(
      `select id, content_type, cache_control, size::float8 as size, etag, updated_at
       from storage.objects where bucket_id = $1 and name = $2`, [key.bucket, key.name]);
    return r.rows[0] ?? null;
  });
}
