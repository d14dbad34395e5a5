// What a save of a thread's settings sends: only what changed.
import type { Thread, ThreadPatch } from '../backend/records';

/** The edited values; a value left undefined was not offered, so it never changes. */
export interface ThreadEdits {
  title?: string | null;
  purpose?: string | null;
  face?: unknown;
  home?: boolean;
}

const faceJson = (face: unknown) => JSON.stringify(face ?? null);

export function threadPatch(current: Pick<Thread, 'title' | 'purpose' | 'face' | 'home'>, edits: ThreadEdits): ThreadPatch {
  const patch: ThreadPatch = {};
  const title = edits.title?.trim() ?? '';
  // An emptied title keeps the old one: a thread is never left without its name.
  if (title && title !== (current.title ?? '')) patch.title = title;
  if (edits.purpose !== undefined) {
    const purpose = edits.purpose?.trim() || null;
    if (purpose !== (current.purpose ?? null)) patch.purpose = purpose;
  }
  if (edits.face !== undefined && faceJson(edits.face) !== faceJson(current.face)) patch.face = edits.face ?? null;
  if (edits.home !== undefined && typeof current.home === 'boolean' && edits.home !== current.home) patch.home = edits.home;
  return patch;
}
