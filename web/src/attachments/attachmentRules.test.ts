import { describe, expect, it } from 'vitest';
import { attachmentShape, shownFileName, sizeText, videoAddress } from './attachmentRules';

describe('the size of a file', () => {
  it.each([
    [3_145_728, '3 MB'],
    [1_048_577, '1 MB'],
    [1_048_576, '1024.0 kB'],
    [2_048, '2.0 kB'],
    [1_536, '1.5 kB'],
    [100, '0.1 kB'],
    [0, '0.0 kB'],
    [null, null],
    [undefined, null],
    [Number.NaN, null],
    [-1, null],
  ])('%s bytes → %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe('how an attachment draws', () => {
  it.each([
    ['image', 'image/png', 'u/a.png', 'image'],
    ['image', 'application/octet-stream', 'u/a.bin', 'image'],
    ['file', 'video/mp4', 'u/a.mp4', 'video'],
    ['text', 'VIDEO/webm', 'u/a.webm', 'video'],
    ['file', 'text/markdown', 'u/notes', 'markdown'],
    ['file', 'application/octet-stream', 'u/notes.MD', 'markdown'],
    ['file', 'text/plain', 'u/notes.markdown', 'markdown'],
    ['file', 'text/plain', 'u/notes.md.txt', 'file'],
    ['file', 'application/pdf', 'u/report.pdf', 'file'],
    ['file', null, 'u/a', 'file'],
  ])('a %s message of %s at %s is a %s', (kind, type, path, shape) => {
    expect(attachmentShape(kind, { mime_type: type, object_path: path })).toBe(shape);
  });

  it.each([
    ['Q3 report.pdf', 'u/5a00.pdf', 'Q3 report.pdf'],
    ['  ', 'u/5a00.pdf', '5a00.pdf'],
    [null, 'u/recordings/x/manifest.json', 'manifest.json'],
    [null, 'plain', 'plain'],
  ])('named %j, stored at %s, shows %s', (label, path, name) => {
    expect(shownFileName(label, path)).toBe(name);
  });

  it.each([
    ['http://b/storage/v1/object/sign/a.mp4?token=t', 'http://b/storage/v1/object/sign/a.mp4?token=t#t=0.1'],
    ['https://c/a.mp4#t=5', 'https://c/a.mp4#t=0.1'],
  ])('the video %s asks for its first frame', (url, address) => {
    expect(videoAddress(url)).toBe(address);
  });
});
