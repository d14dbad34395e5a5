// The three kinds of back-end failure: the back end was not reached (no code), the back end lacks a
// newer table, column or procedure (the missing-feature codes), or it refused (any other code).

export interface BackendError {
  code?: string | null;
  message?: string;
}

/** Codes that mean "this back end is older than the page": the feature is switched off quietly. */
export const MISSING_FEATURE_CODES: readonly string[] = ['PGRST202', 'PGRST204', 'PGRST205', '42883', '42703', '42P01'];

function codeOf(error: unknown): string {
  if (error === null || typeof error !== 'object') return '';
  const code = (error as BackendError).code;
  return typeof code === 'string' ? code : '';
}

/** The request never got an answer. The table client reports a failed fetch with code "". */
export function isOfflineError(error: unknown): boolean {
  return error !== null && error !== undefined && codeOf(error) === '';
}

export function isMissingFeature(error: unknown): boolean {
  return MISSING_FEATURE_CODES.includes(codeOf(error));
}

/** The back end answered and said no: reported by the view that asked. */
export function isRefusal(error: unknown): boolean {
  return codeOf(error) !== '' && !isMissingFeature(error);
}

export interface WriteResult<T> {
  data: T | null;
  error: BackendError | null;
}

/**
 * Sends a row once more without a column that only newer back ends have, when the first attempt
 * fails because the column is unknown (exactly "PGRST204"). The second attempt's answer stands.
 */
export async function retryWithoutColumn<Row extends object, T>(
  row: Row,
  column: keyof Row,
  attempt: (row: Row) => PromiseLike<WriteResult<T>>,
): Promise<WriteResult<T>> {
  const first = await attempt(row);
  if (!first.error || codeOf(first.error) !== 'PGRST204' || !(column in row)) return first;
  const { [column]: _dropped, ...rest } = row;
  return attempt(rest as Row);
}
