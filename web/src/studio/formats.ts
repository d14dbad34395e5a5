// What the recorder is asked to make of each track, and what the files are then called.

export type Source = 'screen' | 'camera';
export type TrackKind = Source | 'mic';

/** Asked in this order; the first one the web view's recorder takes wins. */
export const VISUAL_TYPES = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm', 'video/mp4;codecs=avc1,mp4a.40.2', 'video/mp4'] as const;
export const MIC_TYPES = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4;codecs=mp4a.40.2', 'audio/mp4'] as const;

export const AUDIO_BITS_PER_SECOND = 128_000;
export const VIDEO_BITS_PER_SECOND = 8_000_000;
/** A part every four seconds: small enough to keep and send one at a time. */
export const PART_MS = 4000;

/** The format to ask for; undefined leaves the choice to the recorder. */
export function recordingType(kind: TrackKind, supported: (type: string) => boolean): string | undefined {
  return (kind === 'mic' ? MIC_TYPES : VISUAL_TYPES).find((type) => supported(type));
}

/** The recorder options of a track: the type, and the video rate for visual tracks only. */
export function recorderOptions(kind: TrackKind, supported: (type: string) => boolean): MediaRecorderOptions {
  const mimeType = recordingType(kind, supported);
  return {
    ...(mimeType ? { mimeType } : {}),
    audioBitsPerSecond: AUDIO_BITS_PER_SECOND,
    ...(kind === 'mic' ? {} : { videoBitsPerSecond: VIDEO_BITS_PER_SECOND }),
  };
}

/** The track's type: what the recorder says it makes, else the usual one of its kind. */
export function trackType(kind: TrackKind, actual: string | null | undefined): string {
  if (actual) return actual;
  return kind === 'mic' ? 'audio/webm' : 'video/webm';
}

export function extensionOf(type: string): 'mp4' | 'm4a' | 'webm' {
  if (type.startsWith('video/mp4')) return 'mp4';
  if (type.startsWith('audio/mp4')) return 'm4a';
  return 'webm';
}

/** The name of a track's file in the device copy: "screen.webm", "mic.m4a". */
export const deviceFileName = (kind: TrackKind, extension: string) => `${kind}.${extension}`;
