// How an attached file is drawn, from its row: a picture, a video, a markdown file read in the
// app, or a file line with its name, type and size.
import type { AttachmentRow } from '../message/signedAddress';

export type AttachmentShape = 'image' | 'video' | 'markdown' | 'file';

const MB = 1_048_576;

/** "3 MB" above a mebibyte, else "2.0 kB"; nothing without a size. */
export function sizeText(bytes: number | null | undefined): string | null {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return null;
  return bytes > MB ? `${Math.round(bytes / MB)} MB` : `${(bytes / 1024).toFixed(1)} kB`;
}

const pathOnly = (path: string) => path.split(/[?#]/)[0];

export function isMarkdownFile(meta: Pick<AttachmentRow, 'mime_type' | 'object_path'>): boolean {
  return meta.mime_type?.toLowerCase() === 'text/markdown' || /\.(md|markdown)$/i.test(pathOnly(meta.object_path));
}

/** The shape of a message's attachment: "image" messages show their picture whatever the file. */
export function attachmentShape(kind: string, meta: Pick<AttachmentRow, 'mime_type' | 'object_path'>): AttachmentShape {
  if (kind === 'image') return 'image';
  if (meta.mime_type?.toLowerCase().startsWith('video/')) return 'video';
  return isMarkdownFile(meta) ? 'markdown' : 'file';
}

/**
 * The name a file line shows. Files are stored under names of their own making, so the name the
 * message gives (the sent file's name) comes first, then the stored name.
 */
export function shownFileName(label: string | null | undefined, objectPath: string): string {
  const given = label?.trim();
  if (given) return given;
  return objectPath.split('/').filter(Boolean).at(-1) ?? objectPath;
}

/** A video's address asks for a frame a tenth of a second in, so that a still shows. */
export function videoAddress(url: string): string {
  return `${url.split('#')[0]}#t=0.1`;
}
