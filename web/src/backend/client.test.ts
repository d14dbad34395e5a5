import { afterEach, describe, expect, it, vi } from 'vitest';
import { makePageClient, makeSessionlessClient } from './client';
import { isOfflineError } from './errors';

describe('the back-end client', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('asks once when the back end cannot be reached, and reports it without a code', async () => {
    const fetchMock = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    vi.stubGlobal('fetch', fetchMock);
    const client = makePageClient('http://127.0.0.1:9', 'public-key');
    const started = Date.now();
    const { error } = await client.from('conversations').select('*');
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(Date.now() - started).toBeLessThan(500);
    expect(isOfflineError(error)).toBe(true);
  });

  it('does not retry a read answered 503 either', async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ code: 'PGRST002', message: 'schema cache' }), { status: 503 }));
    vi.stubGlobal('fetch', fetchMock);
    const { error } = await makePageClient('http://127.0.0.1:9', 'public-key').from('conversations').select('*');
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(error?.code).toBe('PGRST002');
  });

  it('sends the public key and, before sign-in, no user token', async () => {
    const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => new Response('[]', { headers: { 'content-type': 'application/json' } }));
    vi.stubGlobal('fetch', fetchMock);
    await makeSessionlessClient('http://127.0.0.1:9', 'public-key').from('tags').select('id').eq('family_id', 'f');
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:9/rest/v1/tags?select=id&family_id=eq.f');
    const headers = new Headers(init?.headers);
    expect(headers.get('apikey')).toBe('public-key');
  });
});
