// Reading a provider's model list. In the desktop program the request is made by the program
// (its HTTP plug-in reaches model servers on this machine, which the page's origin could not);
// in a browser by the page itself.
import { isDesktop } from '../../bridge';
import { shellFetch } from '../../shell';

/** The longest a model list may take before it counts as a failure. */
export const LIST_MODELS_LIMIT_MS = 8000;

type Fetcher = (url: string, init: { method: string; headers: Record<string, string>; signal: AbortSignal }) => Promise<Response>;

/** Where the list is read: the address without its trailing slashes, "/v1" for a local runner, then "/models". */
export function modelsUrl(address: string, localRunner: boolean): string {
  let base = address.trim().replace(/\/+$/, '');
  if (localRunner && !base.endsWith('/v1')) base += '/v1';
  return `${base}/models`;
}

/** The model ids of an answer: `data`'s entries' ids, the empty ones dropped, sorted. */
export function modelIdsOf(answer: unknown): string[] {
  const data = (answer as { data?: unknown } | null)?.data;
  if (!Array.isArray(data)) return [];
  return data
    .map((entry) => (entry as { id?: unknown } | null)?.id)
    .filter((id): id is string => typeof id === 'string' && id !== '')
    .sort();
}

function defaultFetcher(): Fetcher {
  return isDesktop() ? (url, init) => shellFetch(url, init) : (url, init) => fetch(url, init);
}

/** The sorted model ids at the address; any failure (network, limit, status, JSON) rejects. */
export async function listModels(address: string, key: string | null, localRunner: boolean, fetcher: Fetcher = defaultFetcher(), limitMs = LIST_MODELS_LIMIT_MS): Promise<string[]> {
  const headers: Record<string, string> = {};
  if (key) headers.authorization = `Bearer ${key}`;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), limitMs);
  try {
    const answer = await fetcher(modelsUrl(address, localRunner), { method: 'GET', headers, signal: controller.signal });
    if (!answer.ok) throw new Error(`${answer.status} ${answer.statusText}`.trim());
    return modelIdsOf(await answer.json());
  } finally {
    clearTimeout(timer);
  }
}
