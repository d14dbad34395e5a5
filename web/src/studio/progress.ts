// Counting a session's parts across its tracks, and the recorder states built from them.
import type { Source } from './formats';

export interface UploadProgress {
  recorded: number;
  uploaded: number;
  ready: boolean;
  attachmentId: string | null;
  /** The last failure of a part that waits to be tried again, while it stands. */
  error: string | null;
  /** Why the track failed for good (a refusal, a missing part, a take that could not be kept). */
  failed: string | null;
}

export const NO_PROGRESS: UploadProgress = { recorded: 0, uploaded: 0, ready: false, attachmentId: null, error: null, failed: null };

/** The sums of a session's tracks; ready when all are; the first track's take; the first wait and failure. */
export function sessionProgress(tracks: readonly UploadProgress[]): UploadProgress {
  return {
    recorded: tracks.reduce((n, t) => n + t.recorded, 0),
    uploaded: tracks.reduce((n, t) => n + t.uploaded, 0),
    ready: tracks.length > 0 && tracks.every((t) => t.ready),
    attachmentId: tracks[0]?.attachmentId ?? null,
    error: tracks.find((t) => t.error)?.error ?? null,
    failed: tracks.find((t) => t.failed)?.failed ?? null,
  };
}

export type RecorderState =
  | { kind: 'idle' }
  | { kind: 'recording'; source: Source; startedAt: number; progress: UploadProgress }
  | { kind: 'uploading'; progress: UploadProgress; localFile: string | null }
  | { kind: 'ready'; attachmentId: string; posterAttachmentId: string | null; durationSec: number; startedAt: number; localFile: string | null }
  | { kind: 'failed'; reason: string; localFile: string | null };

export const IDLE: RecorderState = { kind: 'idle' };

/** "NotAllowedError: Permission denied"; a plain "Error" is not named. */
export function failureReason(error: unknown): string {
  if (error && typeof error === 'object' && 'message' in error) {
    const name = typeof (error as Error).name === 'string' ? (error as Error).name : '';
    const message = String((error as Error).message ?? '');
    return name && name !== 'Error' ? `${name}: ${message}` : message;
  }
  return String(error);
}
