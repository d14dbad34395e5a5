// The offline cache: the web view database "vell-cache", one store "kv" of {value, at} records.
// It never fails loudly: a database that cannot be opened, or a read or write that fails, reads
// as nothing and changes nothing.
import { local, readStored, writeStored } from './storage';

export const CACHE_DATABASE = 'vell-cache';
const STORE = 'kv';

export interface CacheEntry<T> {
  value: T;
  /** ISO time of writing. */
  at: string;
}

let opening: Promise<IDBDatabase | null> | null = null;

function open(): Promise<IDBDatabase | null> {
  opening ??= new Promise((resolve) => {
    try {
      if (typeof indexedDB === 'undefined') return resolve(null);
      const request = indexedDB.open(CACHE_DATABASE, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another window deleting or upgrading the database: let go, open again next time.
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        resolve(db);
      };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
  return opening;
}

async function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest, fallback: T): Promise<T> {
  const db = await open();
  if (!db) return fallback;
  return new Promise<T>((resolve) => {
    try {
      const tx = db.transaction(STORE, mode);
      const request = work(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(mode === 'readonly' ? (request.result as T) ?? fallback : fallback);
      tx.onerror = () => resolve(fallback);
      tx.onabort = () => resolve(fallback);
    } catch {
      resolve(fallback);
    }
  });
}

// Reads begun before anyone asked, each taken by the first read of its key.
const ahead = new Map<string, Promise<unknown>>();

/**
 * Opens the database and reads `key` ahead of its first reader: a start with a session reads the
 * space's copy beside its other work, so the space draws as soon as the page does.
 */
export function readAhead(key: string): void {
  if (!ahead.has(key)) ahead.set(key, run<unknown>('readonly', (store) => store.get(key), null));
}

export async function cacheRead<T>(key: string): Promise<CacheEntry<T> | null> {
  const early = ahead.get(key);
  ahead.delete(key);
  const entry = await (early ?? run<unknown>('readonly', (store) => store.get(key), null));
  if (entry === null || typeof entry !== 'object' || !('at' in entry) || !('value' in entry)) return null;
  return entry as CacheEntry<T>;
}

export async function cacheWrite<T>(key: string, value: T, at: Date = new Date()): Promise<void> {
  // A read begun before this write would answer the older copy.
  ahead.delete(key);
  await run<void>('readwrite', (store) => store.put({ value, at: at.toISOString() } satisfies CacheEntry<T>, key), undefined);
  if (key.startsWith(FAMILY_PREFIX)) writeStored(local, COPY_NOTE_KEY, key);
}

export async function cacheClear(): Promise<void> {
  ahead.clear();
  writeStored(local, COPY_NOTE_KEY, null);
  await run<void>('readwrite', (store) => store.clear(), undefined);
}

// The space whose copy was written last, noted where a start reads it at once (the database
// takes a while to open): the start then knows whether to wait for the copy or to read the
// network straight away. Only a hint: a note that is wrong costs time, never shows other data.
const COPY_NOTE_KEY = 'vell.family-copy';
const FAMILY_PREFIX = 'family:';

export const copyNoted = (key: string) => readStored(local, COPY_NOTE_KEY) === key;

export const familyKey = (userId: string) => `${FAMILY_PREFIX}${userId}`;
export const threadKey = (threadId: string) => `thread:${threadId}`;
