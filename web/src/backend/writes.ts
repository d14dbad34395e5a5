// Writes whose filters the back end's access rules may empty: a delete or an update that changed
// no row did not happen, and is reported as a refusal, never as a success.
import { failureText, type BackendError } from './errors';

export const NO_ROW_CODE = 'VELL_NO_ROW';

/** The error of a write that asked for its changed rows back (`.select(...)`), or null. */
export function changedNothing(result: { data: unknown; error: BackendError | null }): BackendError | null {
  if (result.error) return result.error;
  if (Array.isArray(result.data) ? result.data.length === 0 : result.data == null) {
    return { code: NO_ROW_CODE, message: 'the back end changed nothing: the row is gone or not yours to change' };
  }
  return null;
}

/** A back-end error as a thrown failure carrying its message and code. */
export class BackendFailure extends Error {
  readonly code: string;
  constructor(error: BackendError) {
    super(failureText(error) || error.code || 'the back end refused');
    this.name = 'BackendFailure';
    this.code = error.code ?? '';
  }
}

export function failure(error: BackendError | Error): Error {
  return error instanceof Error ? error : new BackendFailure(error);
}
