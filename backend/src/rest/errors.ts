// Errors in PostgREST's form: always JSON with a code, with the status PostgREST gives.
import { HttpError } from '../http.ts';

export const rest = (status: number, code: string, message: string, details: string | null = null, hint: string | null = null) =>
  new HttpError(status, { code, message, details, hint });

export const noTable = (table: string) =>
  rest(404, 'PGRST205', `Could not find the table 'public.${table}' in the schema cache`);
export const noColumn = (table: string, column: string) =>
  rest(400, '42703', `column ${table}.${column} does not exist`);
export const noPayloadColumn = (table: string, column: string) =>
  rest(400, 'PGRST204', `Could not find the '${column}' column of '${table}' in the schema cache`);
export const noRelation = (parent: string, child: string) =>
  rest(400, 'PGRST200', `Could not find a relationship between '${parent}' and '${child}' in the schema cache`,
    `Searched for a foreign key relationship between '${parent}' and '${child}' in the schema 'public', but no matches were found.`);
export const badQuery = (message: string, details: string | null = null) => rest(400, 'PGRST100', message, details);

const statusOfCode: Record<string, number> = {
  '23503': 409, '23505': 409, '25006': 405, '42883': 404, '42P01': 404, '42501': 403, 'P0001': 400, '42P17': 500,
};
const statusOfClass: Record<string, number> = {
  '08': 503, '09': 500, '0L': 403, '0P': 403, '25': 500, '28': 403, '2D': 500, '38': 500, '39': 500,
  '3B': 500, '40': 500, '53': 503, '54': 500, '55': 500, '57': 500, '58': 500, 'F0': 500, 'HV': 500, 'P0': 500, 'XX': 500,
};

interface PgError { code?: string; message: string; detail?: string; hint?: string }

// Errors the caller's request caused and should be told plainly, with the status to give.
const plain: Record<string, [number, string]> = {
  '57014': [503, 'the request took too long and was stopped: narrow it (a filter, a limit) and try again'],
  '54001': [400, 'the request is nested too deeply'],
  '2201B': [400, 'the pattern is not a valid regular expression'],
};

export function fromDatabase(err: PgError, anonymous: boolean): HttpError {
  const code = err.code ?? 'XX000';
  const known = plain[code];
  if (known) return new HttpError(known[0], { code, message: known[1], details: err.detail ?? null, hint: err.hint ?? null });
  let status = statusOfCode[code] ?? statusOfClass[code.slice(0, 2)] ?? 400;
  if (code === '42501' && anonymous) status = 401;
  return new HttpError(status, { code, message: err.message, details: err.detail ?? null, hint: err.hint ?? null });
}

export const isDatabaseError = (err: unknown): err is PgError =>
  typeof err === 'object' && err !== null && 'code' in err && typeof (err as PgError).code === 'string'
  && (err as PgError).code!.length === 5 && 'severity' in err;
