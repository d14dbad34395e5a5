// Object keys: a bucket name and a path of plain segments. Checked before any file is touched,
// and resolved only inside the storage folder, so no key can reach another file.
import { isAbsolute, join, relative, resolve } from 'node:path';

const bucketRule = /^[a-z][a-z0-9_-]{0,62}$/;
const segmentRule = /^[A-Za-z0-9_][A-Za-z0-9._-]{0,254}$/;
const maxKeyLength = 1024;

export interface ObjectKey { bucket: string; name: string }

export function parseKey(bucket: string, name: string): ObjectKey | string {
  if (!bucketRule.test(bucket)) return 'Invalid bucket name';
  if (name.length === 0 || name.length > maxKeyLength) return 'Invalid key';
  const segments = name.split('/');
  if (!segments.every((s) => segmentRule.test(s) && s !== '.' && s !== '..')) return `Invalid key: ${name}`;
  return { bucket, name };
}

// The file of an object, or null when the result would leave the root (it cannot, given the
// rules above; this is the second lock).
export function fileOf(root: string, key: ObjectKey): string | null {
  const base = resolve(root);
  const file = resolve(join(base, key.bucket, ...key.name.split('/')));
  const rel = relative(base, file);
  if (rel === '' || rel.startsWith('..') || isAbsolute(rel)) return null;
  return file;
}

// "/object/sign/attachments/a/b.png" → bucket "attachments", name "a/b.png" (decoded per segment).
export function splitObjectPath(rest: string): { bucket: string; name: string } | null {
  let parts: string[];
  try {
    parts = rest.split('/').map((p) => decodeURIComponent(p));
  } catch {
    return null;
  }
  if (parts.length < 2 || parts.some((p) => p.includes('/'))) return null;
  return { bucket: parts[0], name: parts.slice(1).join('/') };
}
