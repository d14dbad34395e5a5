// How a failed upload goes on: a request that got no answer (or a passing answer of a busy
// server) waits and tries again; a refusal (the storage said no: not signed in, not allowed,
// too large) will say no again, so it fails the track with what was refused.
import { answerStatus, failureText } from '../backend/errors';

const MAX_WAIT_MS = 30_000;

/** The wait before attempt n + 1 after n failures: 1 s, 2 s, 4 s, … up to 30 s. */
export const retryWait = (failures: number) => Math.min(MAX_WAIT_MS, 1000 * 2 ** Math.max(0, failures - 1));

/** Answers that mean "later": a timeout, too many requests, and the server's own troubles. */
const PASSING = (status: number) => status === 408 || status === 429 || status >= 500;

export type UploadFailure = { kind: 'wait'; text: string } | { kind: 'refused'; text: string };

export function uploadFailure(error: unknown): UploadFailure {
  const status = answerStatus(error);
  const text = failureText(error) || String(error);
  if (status === null || status === 0 || PASSING(status)) return { kind: 'wait', text };
  return { kind: 'refused', text };
}
