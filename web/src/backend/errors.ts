// The three kinds of back-end failure: no answer came at all (offline), the back end lacks a
// newer table, column or procedure (the missing-feature codes), or it answered and refused (any
// other answer, with a code or without one: a refused key, a proxy's error page).

export interface BackendError {
  code?: string | null;
  message?: string;
  /** The HTTP status, on the failures of the sign-in and storage clients; 0 when no answer came. */
  status?: number;
  name?: string;
}

/** Codes that mean "this back end is older than the page": the feature is switched off quietly. */
export const MISSING_FEATURE_CODES: readonly string[] = ['PGRST202', 'PGRST204', 'PGRST205', '42883', '42703', '42P01'];

/** Failures that the client libraries raise when a request got no answer. */
const NO_ANSWER_NAMES: readonly string[] = ['TypeError', 'FunctionsFetchError', 'AbortError'];

function codeOf(error: unknown): string {
  if (error === null || typeof error !== 'object') return '';
  const code = (error as BackendError).code;
  return typeof code === 'string' ? code : '';
}

function numberAt(value: unknown, key: string): number | null {
  if (value === null || typeof value !== 'object') return null;
  const found = (value as Record<string, unknown>)[key];
  return typeof found === 'number' ? found : null;
}

/**
 * The HTTP status of the answer behind a failure: 0 when no answer came, null when the failure
 * does not tell. `status` is the one the table client answers beside its error.
 */
export function answerStatus(error: unknown, status?: number | null): number | null {
  if (error === null || error === undefined) return null;
  if (typeof status === 'number') return status;
  // The sign-in and storage clients' failures carry a status; a server function's refusal carries
  // its response as context.
  const own = numberAt(error, 'status') ?? numberAt((error as { context?: unknown }).context, 'status');
  if (own !== null) return own;
  if (typeof error !== 'object') return null;
  const name = (error as BackendError).name;
  if (typeof name === 'string' && NO_ANSWER_NAMES.includes(name)) return 0;
  // The table client marks a request that got no answer with an empty code; an answer's error
  // is its body, which never carries an empty code.
  return (error as BackendError).code === '' ? 0 : null;
}

/** The request got no HTTP answer at all. Any answer, even one without a code, is not offline. */
export function isOfflineError(error: unknown, status?: number | null): boolean {
  return answerStatus(error, status) === 0;
}

export function isMissingFeature(error: unknown): boolean {
  return MISSING_FEATURE_CODES.includes(codeOf(error));
}

/** The back end answered and said no: reported by the view that asked, with its status and text. */
export function isRefusal(error: unknown, status?: number | null): boolean {
  return error !== null && error !== undefined && !isOfflineError(error, status) && !isMissingFeature(error);
}

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error !== null && typeof error === 'object' && 'message' in error) return String((error as { message: unknown }).message ?? '');
  return error === null || error === undefined ? '' : String(error);
}

/** An error page's title, or its text without tags, so that a proxy's HTML never shows as markup. */
function plainText(message: string): string {
  if (!/^\s*</.test(message)) return message.trim();
  const title = /<title[^>]*>([^<]*)<\/title>/i.exec(message)?.[1];
  const text = (title ?? message.replace(/<[^>]*>/g, ' ')).replace(/\s+/g, ' ').trim();
  return text.length > 160 ? `${text.slice(0, 159)}…` : text;
}

/** What a failure says, in the back end's own words, with the HTTP status when there was one. */
export function failureText(error: unknown, status?: number | null): string {
  const text = plainText(messageOf(error));
  const answered = answerStatus(error, status);
  if (!answered) return text;
  return text ? `${text} (HTTP ${answered})` : `HTTP ${answered}`;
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
