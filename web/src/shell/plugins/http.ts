// The HTTP plug-in: a fetch made by the program rather than the page, so it is not bound by the
// page's origin (link previews, frame tests, model lists). Only https addresses, and http ones
// of this machine's own servers, are fetched.
import { invoke } from '../core';

interface FetchHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

export interface ShellFetchInit {
  method?: string;
  headers?: HeadersInit;
  body?: string | null;
  signal?: AbortSignal | null;
  connectTimeout?: number;
  /** Connect to public addresses only: the program refuses this machine's and private networks' after resolving the name. */
  publicOnly?: boolean;
}

function abortError(): Error {
  return new DOMException('The operation was aborted.', 'AbortError');
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

/** Like the page's own fetch; rejects with the program's error text (out of scope, no network). */
export async function fetch(input: string | URL, init: ShellFetchInit = {}): Promise<Response> {
  const { signal } = init;
  if (signal?.aborted) throw abortError();
  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: {
      method: init.method ?? 'GET',
      url: String(input),
      headers: [...new Headers(init.headers ?? {}).entries()],
      data: init.body ?? null,
      connectTimeout: init.connectTimeout ?? null,
      ...(init.publicOnly ? { publicOnly: true } : {}),
    },
  });
  const cancel = () => void invoke('plugin:http|fetch_cancel', { rid }).catch(() => {});
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    const head = await invoke<FetchHead>('plugin:http|fetch_send', { rid });
    if (signal?.aborted) {
      void invoke('plugin:http|fetch_cancel_body', { rid: head.rid }).catch(() => {});
      throw abortError();
    }
    const body = fromBase64(await invoke<string>('plugin:http|fetch_read_body', { rid: head.rid }));
    const response = new Response(NULL_BODY_STATUSES.has(head.status) ? null : body, {
      status: head.status,
      statusText: head.statusText,
      headers: head.headers,
    });
    Object.defineProperty(response, 'url', { value: head.url });
    return response;
  } catch (error) {
    throw signal?.aborted ? abortError() : error;
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
}
