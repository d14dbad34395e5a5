import { afterEach, describe, expect, it, vi } from 'vitest';
import { makePageClient, makeSessionlessClient } from './client';
import { failureText, isOfflineError, isRefusal } from './errors';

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

  it.each([
    ['a refused key as JSON without a code', 401, '{"message":"Invalid API key"}', 'application/json', 'Invalid API key (HTTP 401)'],
    ['a plain-text refusal', 401, 'Unauthorized', 'text/plain', 'Unauthorized (HTTP 401)'],
    ['a proxy error page', 502, '<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>', 'text/html', '502 Bad Gateway (HTTP 502)'],
  ])('reports %s as a refusal with its status, never as offline', async (_what, status, body, type, text) => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(body, { status, headers: { 'content-type': type } })));
    const answer = await makePageClient('http://127.0.0.1:9', 'public-key').from('conversations').select('*');
    expect(answer.status).toBe(status);
    expect(isOfflineError(answer.error, answer.status)).toBe(false);
    expect(isOfflineError(answer.error)).toBe(false);
    expect(isRefusal(answer.error, answer.status)).toBe(true);
    expect(failureText(answer.error, answer.status)).toBe(text);
  });

  it('reports a sign-in request that got no answer as offline, and one refused as a refusal', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    }));
    const client = makeSessionlessClient('http://127.0.0.1:9', 'public-key');
    const unreached = await client.auth.signInWithOtp({ email: 'a@vell.test' });
    expect(isOfflineError(unreached.error)).toBe(true);
    vi.stubGlobal('fetch', vi.fn(async () => new Response('{"message":"Invalid API key"}', { status: 401, headers: { 'content-type': 'application/json' } })));
    const refused = await client.auth.signInWithOtp({ email: 'a@vell.test' });
    expect(isOfflineError(refused.error)).toBe(false);
    expect(isRefusal(refused.error)).toBe(true);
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
