// The rules of a voice recording: the format asked of the recorder, and which takes are sent.

export const RECORDING_TYPES = ['audio/mp4', 'audio/webm;codecs=opus', 'audio/webm', 'audio/ogg'] as const;
export const RECORDING_BITS_PER_SECOND = 64_000;
export const MIN_RECORDING_SECONDS = 0.5;

/** The first format the recorder takes; undefined leaves the choice to the recorder. */
export function recordingType(supported: (type: string) => boolean): string | undefined {
  return RECORDING_TYPES.find((type) => supported(type));
}

/** The take's length in tenths of a second, or null when it is too short or empty to send. */
export function takeSeconds(elapsedMs: number, bytes: number): number | null {
  const seconds = Math.round(elapsedMs / 100) / 10;
  if (bytes === 0 || elapsedMs < MIN_RECORDING_SECONDS * 1000) return null;
  return seconds;
}

/** "NotAllowedError: Permission denied". */
export const failureReason = (error: unknown) =>
  error instanceof Error || (error && typeof error === 'object' && 'name' in error)
    ? `${(error as Error).name}: ${(error as Error).message}`
    : String(error);
