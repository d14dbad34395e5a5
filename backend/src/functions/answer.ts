// What every server function shares: a JSON object body, and failures as JSON {error}, which
// is what the page reads from a refused call.
import type { IncomingMessage } from 'node:http';
import { HttpError, readJson, type Caller, type Context } from '../http.ts';

export interface Call { req: IncomingMessage; url: URL; ctx: Context; caller: Caller; rest: string }

export const refuse = (status: number, error: string) => new HttpError(status, { error });

export async function objectBody(req: IncomingMessage): Promise<Record<string, unknown>> {
  const body = await readJson(req).catch(() => { throw refuse(400, 'the body is not JSON'); });
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw refuse(400, 'the body must be a JSON object');
  return body as Record<string, unknown>;
}

export function signedIn(caller: Caller): string {
  if (caller.role !== 'authenticated' || typeof caller.claims.sub !== 'string') throw refuse(401, 'sign in first');
  return caller.claims.sub;
}

export const uuidRule = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// A database refusal becomes the function's error text: raised messages (plan limits among
// them) pass through as they are.
export function fromDatabase(err: unknown): HttpError {
  const e = err as { code?: string; message?: string };
  if (typeof e?.code !== 'string') throw err;
  if (e.code === '57014') return refuse(503, 'the request took too long and was stopped: try again');
  const status = e.code === '42501' ? 403 : e.code === '42883' || e.code === '42P01' ? 404 : 400;
  return refuse(status, e.message ?? 'refused');
}
