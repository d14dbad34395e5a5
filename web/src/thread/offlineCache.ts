// The offline cache in the web view's database "vell-cache" (store "kv", entries {value, at}).
// A database that cannot be opened makes every read answer nothing and every write do nothing.
import type { KeyValueCache } from './ThreadState';

const NAME = 'vell-cache';
const STORE = 'kv';

let opening: Promise<IDBDatabase | null> | null = null;

function database(): Promise<IDBDatabase | null> {
  opening ??= new Promise((done) => {
    try {
      if (typeof indexedDB === 'undefined') return done(null);
      const request = indexedDB.open(NAME, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = () => done(request.result);
      request.onerror = () => done(null);
      request.onblocked = () => done(null);
    } catch {
      done(null);
    }
  });
  return opening;
}

function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T | null> {
  return database().then(
    (db) =>
      new Promise<T | null>((done) => {
        if (!db) return done(null);
        try {
          const request = work(db.transaction(STORE, mode).objectStore(STORE));
          request.onsuccess = () => done(request.result);
          request.onerror = () => done(null);
        } catch {
          done(null);
        }
      }),
  );
}

export const offlineCache: KeyValueCache = {
  async read<T>(key: string) {
    const entry = await run<{ value: T; at: string } | undefined>('readonly', (store) => store.get(key));
    return entry && typeof entry === 'object' && 'at' in entry ? entry : null;
  },
  async write(key: string, value: unknown) {
    await run('readwrite', (store) => store.put({ value, at: new Date().toISOString() }, key));
  },
};

// Opened as the page starts, so a thread's first read does not wait for it.
if (typeof indexedDB !== 'undefined') void database();
