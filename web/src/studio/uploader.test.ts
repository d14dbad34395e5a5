import { describe, expect, it } from 'vitest';
import { DeviceCopy } from './DeviceCopy';
import type { PartRecord } from './manifest';
import { memoryPartStore, partStore, purgeLeftovers, forgetPartStore, type PartStore } from './PartStore';
import { PartUploader } from './PartUploader';
import type { UploadProgress } from './progress';

const part = (text: string) => new Blob([text]);
const offline = () => Object.assign(new TypeError('Failed to fetch'), {});
const refused = (status: number) => Object.assign(new Error('not allowed'), { name: 'StorageApiError', status });

function uploaderWith(answers: (path: string, attempt: number) => unknown, store: PartStore = memoryPartStore()) {
  const sent: string[] = [];
  const waits: number[] = [];
  const progress: UploadProgress[] = [];
  const attempts = new Map<string, number>();
  let finalized: PartRecord[] | null = null;
  const uploader = new PartUploader({
    folder: 'u/recordings/t/k',
    extension: 'webm',
    store,
    upload: async (path) => {
      const attempt = (attempts.get(path) ?? 0) + 1;
      attempts.set(path, attempt);
      const failure = answers(path, attempt);
      if (failure) throw failure;
      sent.push(path);
    },
    finalize: async (parts) => {
      finalized = parts;
      return 'take-1';
    },
    progress: (p) => progress.push(p),
    wait: async (ms) => void waits.push(ms),
  });
  return { uploader, store, sent, waits, progress, finalized: () => finalized };
}

describe('sending a track', () => {
  it('sends every part in order through network waits, empties the store and finishes once', async () => {
    const t = uploaderWith((path, attempt) => (path.endsWith('000001.webm') && attempt <= 3 ? offline() : null));
    await Promise.all(['a', 'bb', 'ccc'].map((text) => t.uploader.add(part(text))));
    t.uploader.stop();
    await expect(t.uploader.done).resolves.toBe('take-1');
    expect(t.sent).toEqual(['u/recordings/t/k/000000.webm', 'u/recordings/t/k/000001.webm', 'u/recordings/t/k/000002.webm']);
    expect(t.waits).toEqual([1000, 2000, 4000]);
    expect(t.finalized()).toEqual([
      { seq: 0, path: 'u/recordings/t/k/000000.webm', bytes: 1 },
      { seq: 1, path: 'u/recordings/t/k/000001.webm', bytes: 2 },
      { seq: 2, path: 'u/recordings/t/k/000002.webm', bytes: 3 },
    ]);
    expect(await t.store.paths()).toEqual([]);
    // While a part waited, the error stood; the next success cleared it.
    expect(t.progress.some((p) => p.error === 'Failed to fetch')).toBe(true);
    expect(t.progress.at(-1)).toEqual({ recorded: 3, uploaded: 3, ready: true, attachmentId: 'take-1', error: null, failed: null });
  });

  it.each([401, 403, 413])('fails the track on a refusal (%s) instead of waiting, and drops its parts', async (status) => {
    const t = uploaderWith((path) => (path.endsWith('000001.webm') ? refused(status) : null));
    for (const text of ['a', 'b', 'c']) await t.uploader.add(part(text));
    await expect(t.uploader.done).rejects.toThrow(`part 1 was refused: not allowed (HTTP ${status})`);
    expect(t.waits).toEqual([]);
    expect(t.finalized()).toBeNull();
    expect(await t.store.paths()).toEqual([]);
    await expect(t.uploader.add(part('d'))).rejects.toThrow('the track is stopped');
    expect(t.progress.at(-1)).toMatchObject({ error: null, failed: `part 1 was refused: not allowed (HTTP ${status})` });
  });

  it('sends parts in number order even when the store keeps a later one first', async () => {
    const slow = memoryPartStore();
    const store: PartStore = { ...slow, put: async (path, blob) => { if (path.endsWith('000000.webm')) await new Promise((r) => setTimeout(r, 20)); await slow.put(path, blob); } };
    const t = uploaderWith(() => null, store);
    const both = Promise.all([t.uploader.add(part('first')), t.uploader.add(part('second'))]);
    t.uploader.stop();
    await both;
    await t.uploader.done;
    expect(t.sent.map((p) => p.slice(-11))).toEqual(['000000.webm', '000001.webm']);
  });

  it.each([
    ['holds no part', async (_: PartUploader) => {}, 'the recording holds no part'],
    ['holds only empty parts', async (u: PartUploader) => u.add(new Blob([])), 'the recording holds no part'],
  ])('fails a track that %s', async (_, feed, message) => {
    const t = uploaderWith(() => null);
    await feed(t.uploader);
    t.uploader.stop();
    await expect(t.uploader.done).rejects.toThrow(message);
  });

  it('fails when a kept part is gone from the device', async () => {
    const kept = memoryPartStore();
    const t = uploaderWith(() => null, { ...kept, get: async () => undefined });
    await t.uploader.add(part('a'));
    await expect(t.uploader.done).rejects.toThrow('part 0 is missing on the device');
  });
});

describe('the part store', () => {
  it('keeps parts in memory where the page has no IndexedDB, and the take still goes out', async () => {
    expect(typeof indexedDB).toBe('undefined');
    forgetPartStore();
    const store = await partStore();
    const t = uploaderWith(() => null, store);
    await t.uploader.add(part('a'));
    t.uploader.stop();
    await expect(t.uploader.done).resolves.toBe('take-1');
    expect(t.sent).toEqual(['u/recordings/t/k/000000.webm']);
    expect(await store.paths()).toEqual([]);
    forgetPartStore();
  });

  it('removes what an earlier page left, except the folders still recording elsewhere, and nothing when it cannot tell', async () => {
    const store = memoryPartStore();
    for (const path of ['u/recordings/t/old/000000.webm', 'u/recordings/t/old/000001.webm', 'u/recordings/t/live/000000.webm']) await store.put(path, part('x'));
    expect(await purgeLeftovers(store, async () => null)).toBe(0);
    expect(await purgeLeftovers(store, async () => new Set(['u/recordings/t/live']))).toBe(2);
    expect(await store.paths()).toEqual(['u/recordings/t/live/000000.webm']);
  });
});

describe('the device copy', () => {
  it('writes each file in order, stops a file after a failed append, and still replaces session.json', async () => {
    const calls: string[] = [];
    const copy = new DeviceCopy('2026-12-27T09-05-03', async (bytes, headers) => {
      const text = new TextDecoder().decode(bytes);
      await new Promise((r) => setTimeout(r, text === 'one' ? 15 : 0));
      calls.push(`${headers['x-studio-folder']} ${headers['x-studio-file']} ${headers['x-studio-append']} ${text}`);
      if (text === 'bad') throw new Error('disk full');
      return `/home/u/.vell/studio/sessions/${headers['x-studio-folder']}/${headers['x-studio-file']}`;
    });
    const first = copy.append('screen.webm', part('one'));
    const second = copy.append('screen.webm', part('two'));
    await expect(first).resolves.toBe('/home/u/.vell/studio/sessions/2026-12-27T09-05-03/screen.webm');
    await second;
    await expect(copy.append('mic.webm', part('bad'))).rejects.toThrow('disk full');
    await expect(copy.append('mic.webm', part('later'))).rejects.toThrow('the device copy of mic.webm stopped after a part it could not write');
    await copy.writeText('session.json', '{}');
    await copy.append('screen.webm', part('three'));
    expect(calls).toEqual([
      '2026-12-27T09-05-03 screen.webm 1 one',
      '2026-12-27T09-05-03 screen.webm 1 two',
      '2026-12-27T09-05-03 mic.webm 1 bad',
      '2026-12-27T09-05-03 session.json 0 {}',
      '2026-12-27T09-05-03 screen.webm 1 three',
    ]);
  });
});

describe('assembling a take', () => {
  it('joins the parts in order with only a few downloads held at once', async () => {
    const { joinParts } = await import('./assembleTake');
    const paths = Array.from({ length: 10 }, (_, i) => `p/${i}`);
    const held: number[] = [];
    let running = 0;
    let most = 0;
    const download = async (path: string) => {
      running++;
      most = Math.max(most, running);
      // Later parts answer first.
      await new Promise((r) => setTimeout(r, 20 - Number(path.slice(2))));
      running--;
      return new Blob([path.slice(2)]);
    };
    const joined = await joinParts(paths, download, 'video/webm', 3, (n) => held.push(n));
    expect(await joined.text()).toBe('0123456789');
    expect(joined.type).toBe('video/webm');
    expect(most).toBeLessThanOrEqual(3);
    expect(Math.max(...held)).toBe(3);
  });

  it('fails when a part cannot be read', async () => {
    const { joinParts } = await import('./assembleTake');
    await expect(joinParts(['a', 'b'], async (p) => { if (p === 'b') throw new Error('part b could not be read'); return new Blob(['a']); }, 'video/webm')).rejects.toThrow('part b could not be read');
  });
});
