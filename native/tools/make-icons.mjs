#!/usr/bin/env node
// Draws the bundle icons of native/icons/ from the product's mark (web/src/styles/vell-mark.svg):
// three PNGs, and the macOS and Windows icon files, which both hold PNG images. The icons are
// kept in the repository; run this again (it needs rsvg-convert) only when the mark changes.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const native = join(dirname(fileURLToPath(import.meta.url)), '..');
const mark = join(native, '../web/src/styles/vell-mark.svg');
const icons = join(native, 'icons');

const png = (size) => execFileSync('rsvg-convert', ['--width', String(size), '--height', String(size), mark]);

// ICO: a directory of entries, each a PNG image (a width or height of 256 is written as 0).
function ico(sizes) {
  const images = sizes.map(png);
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach((image, i) => {
    const entry = 6 + 16 * i;
    header.writeUInt8(sizes[i] % 256, entry);
    header.writeUInt8(sizes[i] % 256, entry + 1);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(image.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += image.length;
  });
  return Buffer.concat([header, ...images]);
}

// ICNS: "icns" and the file length, then one typed, length-prefixed PNG per size.
function icns(types) {
  const entries = Object.entries(types).map(([type, size]) => {
    const image = png(size);
    const head = Buffer.alloc(8);
    head.write(type, 0, 'ascii');
    head.writeUInt32BE(8 + image.length, 4);
    return Buffer.concat([head, image]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'ascii');
  head.writeUInt32BE(8 + entries.reduce((sum, entry) => sum + entry.length, 0), 4);
  return Buffer.concat([head, ...entries]);
}

mkdirSync(icons, { recursive: true });
writeFileSync(join(icons, '32x32.png'), png(32));
writeFileSync(join(icons, '128x128.png'), png(128));
writeFileSync(join(icons, '128x128@2x.png'), png(256));
writeFileSync(join(icons, 'icon.icns'), icns({ icp4: 16, icp5: 32, ic07: 128, ic08: 256, ic09: 512 }));
writeFileSync(join(icons, 'icon.ico'), ico([16, 32, 48, 256]));
