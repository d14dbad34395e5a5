// Recorded parts kept on the device until they are stored remotely: in IndexedDB
// ("vell-recordings", store "parts", keyed by storage path), and in memory when the database
// cannot be opened or refuses a part, so that the take still uploads.
import { folderOfPart } from './paths';

export interface PartStore {
  put(path: string, part: Blob): Promise<void>;
  get(path: string): Promise<Blob | undefined>;
  remove(path: string): Promise<void>;
  paths(): Promise<string[]>;
}

const DB_NAME = 'vell-recordings';
const STORE = 'parts';

const done = <T>(request: IDBRequest<T>) =>
  new Promise<T>((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

function openDatabase(): Promise<IDBDatabase | null> {
  if (typeof indexedDB === 'undefined' || !indexedDB) return Promise.resolve(null);
  return new Promise((resolve) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(DB_NAME, 1);
    } catch {
      return resolve(null);
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
    request.onblocked = () => resolve(null);
  });
}

/** A store in memory only: the parts of this page, gone with it. */
export function memoryPartStore(): PartStore {
  const parts = new Map<string, Blob>();
  return {
    put: async (path, part) => void parts.set(path, part),
    get: async (path) => parts.get(path),
    remove: async (path) => void parts.delete(path),
    paths: async () => [...parts.keys()],
  };
}

/** IndexedDB, with the parts it could not take held in memory beside it. */
function databaseStore(db: IDBDatabase): PartStore {
  const held = memoryPartStore();
  const run = <T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>) => done(work(db.transaction(STORE, mode).objectStore(STORE)));
  return {
    put: async (path, part) => {
      try {
        await run('readwrite', (s) => s.put(part, path));
      } catch (error) {
        console.error('recording part kept in memory', error);
        await held.put(path, part);
      }
    },
    get: async (path) => (await held.get(path)) ?? (await run('readonly', (s) => s.get(path)).catch(() => undefined)) as Blob | undefined,
    remove: async (path) => {
      await held.remove(path);
      await run('readwrite', (s) => s.delete(path));
    },
    paths: async () => [...new Set([...(await held.paths()), ...((await run('readonly', (s) => s.getAllKeys())) as string[])])],
  };
}

let shared: Promise<PartStore> | null = null;

/** The page's one store, opened on first use. */
export function partStore(): Promise<PartStore> {
  shared ??= openDatabase().then((db) => (db ? databaseStore(db) : memoryPartStore()));
  return shared;
}

/** For tests: the next `partStore()` opens again. */
export function forgetPartStore(): void {
  shared = null;
}

/** The name under which a live recording claims its track's folder, across this page's windows. */
export const folderLock = (folder: string) => `vell-recording:${folder}`;

/**
 * Parts left behind by a page that closed before sending them are removed: nothing can finish
 * their take (its rows need the recording that is gone), and each is megabytes. The folders of
 * recordings still live in another window of the same site are kept; without a way to ask
 * which are live, nothing is removed.
 */
export async function purgeLeftovers(store: PartStore, live: () => Promise<ReadonlySet<string> | null>): Promise<number> {
  const held = await live();
  if (!held) return 0;
  let removed = 0;
  for (const path of await store.paths()) {
    if (held.has(folderOfPart(path))) continue;
    await store.remove(path).then(() => removed++, (error) => console.error('recording leftover', error));
  }
  return removed;
}

/** The track folders other windows record into now, from the held locks; null without locks. */
export async function liveFolders(): Promise<ReadonlySet<string> | null> {
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
  if (!locks?.query) return null;
  const snapshot = await locks.query();
  const names = [...(snapshot.held ?? []), ...(snapshot.pending ?? [])].map((l) => l.name ?? '');
  return new Set(names.filter((n) => n.startsWith('vell-recording:')).map((n) => n.slice('vell-recording:'.length)));
}

/** Holds a track folder's lock until `release` is called (no-op without locks). */
export function claimFolder(folder: string): () => void {
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
  if (!locks?.request) return () => {};
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  void locks.request(folderLock(folder), () => held).catch(() => {});
  return release;
}
