// Where a take's files live in the "attachments" bucket: under the user, the thread and the
// track, so that the people of the thread may read them.

export const BUCKET = 'attachments';

export const trackFolder = (userId: string, threadId: string, trackId: string) => `${userId}/recordings/${threadId}/${trackId}`;

export const partPath = (folder: string, seq: number, extension: string) => `${folder}/${String(seq).padStart(6, '0')}.${extension}`;

export const manifestPath = (folder: string) => `${folder}/manifest.json`;

export const posterPath = (folder: string) => `${folder}/poster.jpg`;

/** The folder a stored part belongs to: its path without the file name. */
export const folderOfPart = (path: string) => path.slice(0, Math.max(0, path.lastIndexOf('/')));

const two = (n: number) => String(n).padStart(2, '0');

/** The device copy's folder for a recording: its local start time, "2026-12-27T09-05-03". */
export function sessionFolderName(start: Date): string {
  const date = `${String(start.getFullYear()).padStart(4, '0')}-${two(start.getMonth() + 1)}-${two(start.getDate())}`;
  return `${date}T${two(start.getHours())}-${two(start.getMinutes())}-${two(start.getSeconds())}`;
}
