// A posted take played back: its manifest read again, its parts downloaded a few at a time and
// joined in order into one local video. Joining folds each part into the blob made so far, so
// the page never holds more than a handful of downloaded parts at once (the browser keeps a
// large blob on disk). A take is assembled once per page; a failure is forgotten, so a later
// click tries again.
import type { BackendClient } from '../backend/client';
import { playableType, readManifest } from './manifest';

/** Parts downloaded at the same time. */
export const PARTS_AT_ONCE = 3;

export type PartDownload = (path: string) => Promise<Blob>;

/**
 * Joins parts in order, with at most `atOnce` downloads running or waiting to be joined.
 * `onHeld` tells how many downloaded parts wait at each step (for tests).
 */
export async function joinParts(paths: readonly string[], download: PartDownload, type: string, atOnce = PARTS_AT_ONCE, onHeld?: (held: number) => void): Promise<Blob> {
  let joined = new Blob([], { type });
  const running: Promise<Blob>[] = [];
  let next = 0;
  const launch = () => {
    while (running.length < atOnce && next < paths.length) {
      const part = download(paths[next++]);
      // A later part's failure is met when its turn comes; it must not go unheard meanwhile.
      part.catch(() => {});
      running.push(part);
    }
  };
  launch();
  while (running.length) {
    onHeld?.(running.length);
    const part = await running.shift()!;
    joined = new Blob([joined, part], { type });
    launch();
  }
  return joined;
}

const made = new Map<string, Promise<string>>();

export function assembleTake(client: BackendClient, attachmentId: string, manifestUrl: string, bucket: string): Promise<string> {
  let found = made.get(attachmentId);
  if (!found) {
    found = build(client, manifestUrl, bucket);
    made.set(attachmentId, found);
    found.catch(() => made.delete(attachmentId));
  }
  return found;
}

async function build(client: BackendClient, manifestUrl: string, bucket: string): Promise<string> {
  const answer = await fetch(manifestUrl).catch(() => null);
  const manifest = answer?.ok ? readManifest(await answer.text()) : null;
  if (!manifest) throw new Error("the take's manifest could not be read");
  const download = async (path: string) => {
    const { data, error } = await client.storage.from(bucket).download(path);
    if (error || !data) throw new Error(`part ${path} could not be read`);
    return data;
  };
  const joined = await joinParts(manifest.parts.map((p) => p.path), download, playableType(manifest.mime_type));
  return URL.createObjectURL(joined);
}
