// The files of the seeded attachments (seed/storage/<bucket>/<path>): stored once on a
// database whose attachment rows name them, so the seeded voice note, picture and document
// can be played and opened. Any other database is left alone.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import type pg from 'pg';
import { backendRoot } from '../config.ts';
import { runAs } from '../db.ts';
import { parseKey } from './keys.ts';
import { putObject } from './objects.ts';

const seedRoot = join(backendRoot, 'seed', 'storage');

function filesUnder(dir: string): string[] {
  let names: string[];
  try { names = readdirSync(dir); } catch { return []; }
  return names.flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? filesUnder(p) : [p];
  });
}

export async function storeSeedFiles(pool: pg.Pool, root: string): Promise<void> {
  for (const file of filesUnder(seedRoot)) {
    const [bucket, ...rest] = relative(seedRoot, file).split(sep);
    const key = parseKey(bucket, rest.join('/'));
    if (typeof key === 'string') continue;
    const wanted = await runAs(pool, 'service_role', {}, (db) => db.query<{ mime_type: string; created_by: string | null }>(
      `select a.mime_type, a.created_by from attachments a
       where a.bucket = $1 and a.object_path = $2
         and not exists (select 1 from storage.objects o where o.bucket_id = $1 and o.name = $2)`, [key.bucket, key.name]));
    const row = wanted.rows[0];
    if (!row) continue;
    await putObject(pool, root, key, { bytes: readFileSync(file), contentType: row.mime_type, cacheControl: null,
      owner: row.created_by, upsert: false });
  }
}
