// A take's manifest (its parts, in order), the rows and the card made from it, and the
// description kept beside the device copy.
import type { TrackKind } from './formats';

export const TAKE_MIME = 'application/vnd.vell.recording+json';

export interface PartRecord {
  seq: number;
  path: string;
  bytes: number;
}

export interface TakeManifest {
  version: 1;
  track_id: string;
  session_id?: string;
  kind?: TrackKind;
  conversation_id: string;
  participant_id: string;
  mime_type: string;
  started_at: string;
  ended_at: string;
  duration_sec: number;
  byte_size: number;
  parts: PartRecord[];
}

export interface ManifestInput {
  trackId: string;
  sessionId?: string | null;
  kind?: TrackKind | null;
  threadId: string;
  userId: string;
  type: string;
  startedAt: Date;
  endedAt: Date;
  parts: readonly PartRecord[];
}

/** Seconds between two times, to one decimal. */
export const tenthsBetween = (start: Date, end: Date) => Math.round((end.getTime() - start.getTime()) / 100) / 10;

export function buildManifest(input: ManifestInput): TakeManifest {
  const parts = [...input.parts].sort((a, b) => a.seq - b.seq);
  return {
    version: 1,
    track_id: input.trackId,
    ...(input.sessionId ? { session_id: input.sessionId } : {}),
    ...(input.kind ? { kind: input.kind } : {}),
    conversation_id: input.threadId,
    participant_id: input.userId,
    mime_type: input.type,
    started_at: input.startedAt.toISOString(),
    ended_at: input.endedAt.toISOString(),
    duration_sec: tenthsBetween(input.startedAt, input.endedAt),
    byte_size: parts.reduce((sum, p) => sum + p.bytes, 0),
    parts,
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The manifest in a downloaded text, or null when it cannot be played: version 1, a type, and
 * at least one part, each with a path and a whole-number place. Parts come back in order.
 */
export function readManifest(text: string): TakeManifest | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value) || value.version !== 1 || typeof value.mime_type !== 'string') return null;
  const parts = value.parts;
  if (!Array.isArray(parts) || parts.length === 0) return null;
  if (!parts.every((p) => isRecord(p) && typeof p.path === 'string' && Number.isInteger(p.seq))) return null;
  const sorted = [...(parts as PartRecord[])].sort((a, b) => a.seq - b.seq);
  return { ...(value as unknown as TakeManifest), parts: sorted };
}

/** The blob type of an assembled take: the manifest's type without its codecs. */
export const playableType = (mime: string) => mime.split(';')[0].trim();

/** The `studio_takes` row of a finished track. */
export function takeRow(manifest: TakeManifest, familyId: string, attachmentId: string) {
  return {
    session_id: manifest.session_id ?? manifest.track_id,
    conversation_id: manifest.conversation_id,
    family_id: familyId,
    account_id: manifest.participant_id,
    kind: manifest.kind ?? null,
    attachment_id: attachmentId,
    mime_type: manifest.mime_type,
    recorded_at: manifest.started_at,
    ended_at: manifest.ended_at,
    duration_sec: manifest.duration_sec,
  };
}

const two = (n: number) => String(n).padStart(2, '0');

/** A duration in whole seconds as "m:ss", or "h:mm:ss" from one hour on. */
export function clock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

/** Whole seconds of a take: from its start to its last stop, rounded. */
export const wholeSeconds = (startMs: number, endMs: number) => Math.max(0, Math.round((endMs - startMs) / 1000));

export interface TakeCardInput {
  title: string;
  attachmentId: string;
  posterAttachmentId: string | null;
  durationSec: number;
}

/** The card of a posted take, as the artifact view reads it. */
export function takeCard(take: TakeCardInput) {
  return {
    kind: 'artifact',
    title: take.title,
    media: 'animation',
    attachment_id: take.attachmentId,
    ...(take.posterAttachmentId ? { poster_attachment_id: take.posterAttachmentId } : {}),
    caption: clock(take.durationSec),
    source: 'upload',
  };
}

export interface DescribedTrack {
  kind: TrackKind;
  file: string;
  mime_type: string;
  attachment_id: string | null;
}

export interface SessionDescriptionInput {
  sessionId: string;
  threadId: string;
  userId: string;
  startedAt: Date;
  endedAt: Date | null;
  tracks: readonly DescribedTrack[];
}

/** "session.json" of the device copy, indented by two spaces; the end only once it is known. */
export function sessionDescription(input: SessionDescriptionInput): string {
  return JSON.stringify(
    {
      version: 1,
      session_id: input.sessionId,
      conversation_id: input.threadId,
      participant_id: input.userId,
      started_at: input.startedAt.toISOString(),
      ...(input.endedAt ? { ended_at: input.endedAt.toISOString() } : {}),
      tracks: input.tracks,
    },
    null,
    2,
  );
}
