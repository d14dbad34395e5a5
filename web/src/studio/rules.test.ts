import { describe, expect, it } from 'vitest';
import { en } from '../texts/en';
import { extensionOf, recorderOptions, recordingType, trackType } from './formats';
import { buildManifest, clock, playableType, readManifest, sessionDescription, takeCard, takeRow, wholeSeconds } from './manifest';
import { panelLine } from './panelLine';
import { partPath, sessionFolderName, trackFolder } from './paths';
import { NO_PROGRESS, failureReason, sessionProgress, type RecorderState } from './progress';
import { retryWait, uploadFailure } from './retry';

describe('recording formats', () => {
  const chromium = new Set(['video/webm;codecs=vp9,opus', 'video/webm', 'video/mp4', 'audio/webm;codecs=opus', 'audio/webm']);
  const safari = new Set(['video/mp4', 'audio/mp4']);
  it.each([
    ['screen', chromium, 'video/webm;codecs=vp9,opus'],
    ['mic', chromium, 'audio/webm;codecs=opus'],
    ['camera', safari, 'video/mp4'],
    ['mic', safari, 'audio/mp4'],
    ['camera', new Set<string>(), undefined],
  ] as const)('%s with %s asks for %s', (kind, supported, expected) => {
    expect(recordingType(kind, (t) => supported.has(t))).toBe(expected);
  });

  it('gives video tracks 8 Mbit/s and every track 128 kbit/s of sound; no type leaves the choice to the recorder', () => {
    expect(recorderOptions('camera', () => true)).toEqual({ mimeType: 'video/webm;codecs=vp9,opus', audioBitsPerSecond: 128_000, videoBitsPerSecond: 8_000_000 });
    expect(recorderOptions('mic', () => false)).toEqual({ audioBitsPerSecond: 128_000 });
  });

  it.each([
    ['screen', '', 'video/webm', 'webm'],
    ['mic', null, 'audio/webm', 'webm'],
    ['camera', 'video/mp4;codecs=avc1', 'video/mp4;codecs=avc1', 'mp4'],
    ['mic', 'audio/mp4', 'audio/mp4', 'm4a'],
    ['screen', 'video/x-matroska;codecs=avc1', 'video/x-matroska;codecs=avc1', 'webm'],
  ] as const)('%s recorded as "%s" is %s in .%s', (kind, actual, type, extension) => {
    expect(trackType(kind, actual)).toBe(type);
    expect(extensionOf(type)).toBe(extension);
  });
});

describe('paths and names', () => {
  it('numbers parts with six digits inside the track folder', () => {
    const folder = trackFolder('u1', 't1', 'k1');
    expect([0, 7, 123456].map((n) => partPath(folder, n, 'webm'))).toEqual(['u1/recordings/t1/k1/000000.webm', 'u1/recordings/t1/k1/000007.webm', 'u1/recordings/t1/k1/123456.webm']);
  });

  it.each([
    [new Date(2026, 11, 27, 9, 5, 3), '2026-12-27T09-05-03'],
    [new Date(2027, 0, 1, 0, 0, 0), '2027-01-01T00-00-00'],
    [new Date(2026, 9, 10, 23, 59, 59), '2026-10-10T23-59-59'],
  ])('names the session folder of %s "%s"', (start, name) => {
    expect(sessionFolderName(start)).toBe(name);
  });
});

describe('the take manifest', () => {
  const start = new Date('2026-12-27T09:00:00.000Z');
  const input = {
    trackId: 'k1', sessionId: 's1', kind: 'camera' as const, threadId: 't1', userId: 'u1', type: 'video/webm;codecs=vp9,opus',
    startedAt: start, endedAt: new Date(start.getTime() + 61_040),
    parts: [{ seq: 1, path: 'p/000001.webm', bytes: 20 }, { seq: 0, path: 'p/000000.webm', bytes: 100 }],
  };

  it('lists the parts by number, sums their bytes and gives the duration to one decimal', () => {
    expect(buildManifest(input)).toEqual({
      version: 1, track_id: 'k1', session_id: 's1', kind: 'camera', conversation_id: 't1', participant_id: 'u1',
      mime_type: 'video/webm;codecs=vp9,opus', started_at: '2026-12-27T09:00:00.000Z', ended_at: '2026-12-27T09:01:01.040Z',
      duration_sec: 61, byte_size: 120,
      parts: [{ seq: 0, path: 'p/000000.webm', bytes: 100 }, { seq: 1, path: 'p/000001.webm', bytes: 20 }],
    });
    expect(buildManifest({ ...input, endedAt: new Date(start.getTime() + 3_460) }).duration_sec).toBe(3.5);
  });

  it('leaves out the session and the kind when it has none', () => {
    const manifest = buildManifest({ ...input, sessionId: null, kind: null });
    expect('session_id' in manifest || 'kind' in manifest).toBe(false);
  });

  const good = { version: 1, mime_type: 'video/webm', parts: [{ seq: 1, path: 'b' }, { seq: 0, path: 'a' }] };
  it.each([
    ['a good one', JSON.stringify(good), ['a', 'b']],
    ['not JSON', '<html>', null],
    ['version 2', JSON.stringify({ ...good, version: 2 }), null],
    ['no type', JSON.stringify({ ...good, mime_type: 5 }), null],
    ['no parts', JSON.stringify({ ...good, parts: [] }), null],
    ['a part without a path', JSON.stringify({ ...good, parts: [{ seq: 0 }] }), null],
    ['a part at 1.5', JSON.stringify({ ...good, parts: [{ seq: 1.5, path: 'a' }] }), null],
    ['a list', '[1]', null],
  ])('reads %s as %j', (_, text, paths) => {
    expect(readManifest(text)?.parts.map((p) => p.path) ?? null).toEqual(paths);
  });

  it('plays an assembled take as the type without its codecs', () => {
    expect(playableType('video/webm;codecs=vp9,opus')).toBe('video/webm');
    expect(playableType('video/mp4')).toBe('video/mp4');
  });

  it('makes its takes row from the manifest', () => {
    const manifest = buildManifest(input);
    expect(takeRow(manifest, 'f1', 'a1')).toEqual({
      session_id: 's1', conversation_id: 't1', family_id: 'f1', account_id: 'u1', kind: 'camera', attachment_id: 'a1',
      mime_type: 'video/webm;codecs=vp9,opus', recorded_at: manifest.started_at, ended_at: manifest.ended_at, duration_sec: 61,
    });
  });
});

describe('durations and the take card', () => {
  it.each([
    [0, '0:00'], [5.9, '0:05'], [61, '1:01'], [599, '9:59'], [3599, '59:59'], [3600, '1:00:00'], [3725, '1:02:05'], [-3, '0:00'],
  ])('%s s reads %s', (seconds, text) => {
    expect(clock(seconds)).toBe(text);
  });

  it.each([[61_040, 61], [3_725_000, 3725], [2_600, 3], [0, 0]])('a take of %s ms lasts %s whole seconds', (ms, seconds) => {
    expect(wholeSeconds(1_000, 1_000 + ms)).toBe(seconds);
  });

  it('is an upload of an animation with the duration as caption, and the poster only when there is one', () => {
    expect(takeCard({ title: 'Session take', attachmentId: 'a1', posterAttachmentId: null, durationSec: 61 })).toEqual({
      kind: 'artifact', title: 'Session take', media: 'animation', attachment_id: 'a1', caption: '1:01', source: 'upload',
    });
    expect(takeCard({ title: 'T', attachmentId: 'a1', posterAttachmentId: 'p1', durationSec: 3725 })).toMatchObject({ poster_attachment_id: 'p1', caption: '1:02:05' });
  });
});

describe('the device copy description', () => {
  const base = { sessionId: 's1', threadId: 't1', userId: 'u1', startedAt: new Date('2026-12-27T09:00:00Z'), tracks: [{ kind: 'screen' as const, file: 'screen.webm', mime_type: 'video/webm', attachment_id: null }] };
  it('says when it ended only once it has, indented by two spaces', () => {
    const open = sessionDescription({ ...base, endedAt: null });
    expect(JSON.parse(open)).not.toHaveProperty('ended_at');
    expect(open).toContain('\n  "session_id": "s1"');
    expect(JSON.parse(sessionDescription({ ...base, endedAt: new Date('2026-12-27T09:00:04Z') }))).toMatchObject({ version: 1, ended_at: '2026-12-27T09:00:04.000Z' });
  });
});

describe('retrying an upload', () => {
  it.each([[1, 1000], [2, 2000], [3, 4000], [5, 16000], [6, 30000], [40, 30000]])('waits after %s failures %s ms', (failures, ms) => {
    expect(retryWait(failures)).toBe(ms);
  });

  const refusal = (status: number) => Object.assign(new Error('new row violates row-level security policy'), { name: 'StorageApiError', status, statusCode: String(status) });
  it.each([
    ['not signed in', refusal(401), 'refused'],
    ['not allowed', refusal(403), 'refused'],
    ['too large', refusal(413), 'refused'],
    ['a bad request', refusal(400), 'refused'],
    ['a timeout', refusal(408), 'wait'],
    ['too many requests', refusal(429), 'wait'],
    ['a server error', refusal(500), 'wait'],
    ['a proxy that is down', refusal(503), 'wait'],
    ['no answer at all', new TypeError('Failed to fetch'), 'wait'],
    ['a storage client that got no answer', Object.assign(new Error('Failed to fetch'), { name: 'StorageUnknownError' }), 'wait'],
  ])('%s: %s', (_, error, kind) => {
    expect(uploadFailure(error).kind).toBe(kind);
  });

  it('says what was refused, with its status', () => {
    expect(uploadFailure(refusal(403)).text).toBe('new row violates row-level security policy (HTTP 403)');
  });
});

describe('session progress and the panel', () => {
  it('sums the tracks; ready only when all are; the first take and the first error', () => {
    const a = { ...NO_PROGRESS, recorded: 3, uploaded: 2, ready: true, attachmentId: 'a' };
    const b = { ...NO_PROGRESS, recorded: 3, uploaded: 3, error: 'offline', failed: 'part 3 was refused' };
    expect(sessionProgress([a, b])).toEqual({ recorded: 6, uploaded: 5, ready: false, attachmentId: 'a', error: 'offline', failed: 'part 3 was refused' });
    expect(sessionProgress([]).ready).toBe(false);
  });

  it.each([
    [new Error('boom'), 'boom'],
    [Object.assign(new Error('Permission denied'), { name: 'NotAllowedError' }), 'NotAllowedError: Permission denied'],
    ['plain', 'plain'],
  ])('names a failure %s as "%s"', (error, text) => {
    expect(failureReason(error)).toBe(text);
  });

  const t0 = 1_000_000;
  const uploading = (error: string | null, failed: string | null = null): RecorderState => ({ kind: 'uploading', progress: { ...NO_PROGRESS, recorded: 4, uploaded: 1, error, failed }, localFile: null });
  it.each([
    ['idle', { kind: 'idle' }, 'web', null, null],
    ['recording', { kind: 'recording', source: 'camera', startedAt: t0, progress: NO_PROGRESS }, 'web', null, { text: 'Recording · 1:05', alert: false }],
    ['sending', uploading(null), 'web', null, { text: 'Sending the recording · 1 of 4 parts', alert: false }],
    ['waiting', uploading('Failed to fetch'), 'web', null, { text: 'A part waits for the network — it is kept on this device', alert: false }],
    ['a track refused while the other sends', uploading(null, 'part 0 was refused: denied (HTTP 403)'), 'web', null, { text: 'The recording could not finish: part 0 was refused: denied (HTTP 403)', alert: true }],
    ['ready', { kind: 'ready', attachmentId: 'a', posterAttachmentId: null, durationSec: 61, startedAt: t0, localFile: null }, 'web', null, { text: 'Recording ready · 1:01', alert: false }],
    ['ready, post failed', { kind: 'ready', attachmentId: 'a', posterAttachmentId: null, durationSec: 61, startedAt: t0, localFile: null }, 'web', 'denied (HTTP 403)', { text: 'denied (HTTP 403)', alert: true }],
    ['failed', { kind: 'failed', reason: 'part 0 was refused: denied (HTTP 403)', localFile: null }, 'web', null, { text: 'The recording could not finish: part 0 was refused: denied (HTTP 403)', alert: true }],
    ['no recorder in the web view', { kind: 'failed', reason: 'no recorder in this web view', localFile: null }, 'desktop', null, { text: en.studioNoRecorder, alert: true }],
    ['no screen on a Mac', { kind: 'failed', reason: 'NoScreenCapture: denied', localFile: null }, 'macos', null, { text: en.studioNoScreen, alert: true }],
    ['no screen on Linux', { kind: 'failed', reason: 'NoScreenCapture: denied', localFile: null }, 'desktop', null, { text: en.studioNoScreenLinux, alert: true }],
    ['no screen on Windows', { kind: 'failed', reason: 'NoScreenCapture: denied', localFile: null }, 'windows', null, { text: en.studioNoScreenWindows, alert: true }],
    ['no screen in a browser', { kind: 'failed', reason: 'NoScreenCapture: denied', localFile: null }, 'web', null, { text: en.studioNoScreenBrowser, alert: true }],
  ] as const)('%s', (_, state, platform, publishError, line) => {
    expect(panelLine(state as RecorderState, en, platform, t0 + 65_400, publishError)).toEqual(line);
  });

  it('names the settings of the system it runs on, and only a Mac names System Settings', () => {
    expect(en.studioNoScreenLinux).not.toMatch(/System Settings/);
    expect(en.studioNoScreenWindows).toMatch(/Windows Settings/);
  });
});
