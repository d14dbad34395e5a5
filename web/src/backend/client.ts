import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { PostgrestClient } from '@supabase/postgrest-js';
import { BACKEND_KEY, BACKEND_URL } from './config';

export type BackendClient = SupabaseClient;

/** Where the page's own session lives in web storage. */
export const SESSION_STORAGE_KEY = 'vell.session';

interface ClientInternals {
  rest: PostgrestClient;
  fetch: typeof fetch;
  headers: Record<string, string>;
}

/**
 * The library retries failed reads by itself (a network failure or a 503, with back-off). Nothing
 * here is ever retried, and a retried read would hide for seconds that the back end is out of
 * reach, so the table client is rebuilt with retries off.
 */
function withoutRetries(client: SupabaseClient, url: string): SupabaseClient {
  const inner = client as unknown as ClientInternals;
  inner.rest = new PostgrestClient(new URL('rest/v1', url.endsWith('/') ? url : `${url}/`).href, {
    headers: inner.headers,
    fetch: inner.fetch,
    retry: false,
  });
  return client;
}

/** The page's client: a session kept in web storage and refreshed, never taken from the address. */
export function makePageClient(url = BACKEND_URL, key = BACKEND_KEY): BackendClient {
  const client = createClient(url, key, {
    auth: {
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
      storageKey: SESSION_STORAGE_KEY,
    },
    realtime: { params: { eventsPerSecond: 10 } },
  });
  return withoutRetries(client, url);
}

/** A client that signs in once and forgets: no stored session, no refresh. */
export function makeSessionlessClient(url = BACKEND_URL, key = BACKEND_KEY): BackendClient {
  const client = createClient(url, key, {
    auth: {
      persistSession: false,
      autoRefreshToken: false,
      detectSessionInUrl: false,
      // Its own key, so it never touches (nor warns about) the page's stored session.
      storageKey: 'vell.pairing',
    },
  });
  return withoutRetries(client, url);
}

let pageClient: BackendClient | null = null;

/** The one back-end client of the page, made on first use. */
export function backend(): BackendClient {
  pageClient ??= makePageClient();
  return pageClient;
}
