// Pictures of a space or an agent: raster images only, checked by their first bytes as well as
// their declared type, so an SVG (which can carry script) or a renamed file never reaches the
// public bucket.

export const PICTURE_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'] as const;
export type PictureType = (typeof PICTURE_TYPES)[number];

/** The file choice's filter. */
export const PICTURE_ACCEPT = PICTURE_TYPES.join(',');

const EXTENSIONS: Readonly<Record<PictureType, string>> = { 'image/png': 'png', 'image/jpeg': 'jpg', 'image/webp': 'webp', 'image/gif': 'gif' };

const startsWith = (bytes: Uint8Array, at: number, sig: readonly number[]) => sig.every((b, i) => bytes[at + i] === b);
const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));

/** The raster kind the bytes begin with, or none. */
export function rasterTypeOf(bytes: Uint8Array): PictureType | null {
  if (startsWith(bytes, 0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (startsWith(bytes, 0, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(bytes, 0, ascii('GIF87a')) || startsWith(bytes, 0, ascii('GIF89a'))) return 'image/gif';
  if (startsWith(bytes, 0, ascii('RIFF')) && startsWith(bytes, 8, ascii('WEBP'))) return 'image/webp';
  return null;
}

export class PictureRefused extends Error {
  constructor() {
    super('Choose a PNG, JPEG, WebP or GIF picture.');
    this.name = 'PictureRefused';
  }
}

/** The checked type and the extension the stored object gets; refuses anything else. */
export async function checkPicture(file: Blob): Promise<{ type: PictureType; extension: string }> {
  const declared = file.type.toLowerCase();
  if (!(PICTURE_TYPES as readonly string[]).includes(declared)) throw new PictureRefused();
  const head = new Uint8Array(await file.slice(0, 16).arrayBuffer());
  const found = rasterTypeOf(head);
  if (found !== declared) throw new PictureRefused();
  return { type: found, extension: EXTENSIONS[found] };
}
