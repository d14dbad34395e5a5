import { describe, expect, it } from 'vitest';
import { checkPicture, rasterTypeOf } from './pictureFile';

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13];
const JPEG = [0xff, 0xd8, 0xff, 0xe0, 0, 16];
const GIF = Array.from('GIF89a\x01\x00', (c) => c.charCodeAt(0));
const WEBP = Array.from('RIFF\x24\x00\x00\x00WEBPVP8 ', (c) => c.charCodeAt(0));
const SVG = Array.from('<svg xmlns="http://www.w3.org/2000/svg"><script>', (c) => c.charCodeAt(0));

const file = (bytes: number[], type: string) => new Blob([new Uint8Array(bytes)], { type });

describe('space and agent pictures', () => {
  it.each([
    [PNG, 'image/png'],
    [JPEG, 'image/jpeg'],
    [GIF, 'image/gif'],
    [WEBP, 'image/webp'],
    [SVG, null],
    [[], null],
  ])('the bytes %# begin a %s', (bytes, type) => {
    expect(rasterTypeOf(new Uint8Array(bytes))).toBe(type);
  });

  it.each([
    [PNG, 'image/png', 'png'],
    [JPEG, 'IMAGE/JPEG', 'jpg'],
    [WEBP, 'image/webp', 'webp'],
  ])('takes %#: %s as .%s', async (bytes, type, extension) => {
    await expect(checkPicture(file(bytes, type))).resolves.toEqual({ type: type.toLowerCase(), extension });
  });

  it.each([
    [SVG, 'image/svg+xml'],
    [SVG, 'image/png'],
    [PNG, 'image/svg+xml'],
    [PNG, ''],
    [GIF, 'image/png'],
  ])('refuses %#: content and type %s that are not one raster kind', async (bytes, type) => {
    await expect(checkPicture(file(bytes, type))).rejects.toThrow('Choose a PNG, JPEG, WebP or GIF picture.');
  });
});
