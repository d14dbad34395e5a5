// A GET that gives up after 8 s: through the program's own HTTP fetch inside the shell (it is not
// bound by the page's origin), else the browser's fetch.
import { inShell } from '../bridge/platform';
import { shellFetch } from '../shell';

export const PAGE_FETCH_MS = 8000;

/**
 * `publicOnly`: the program connects to no address of this machine or a private network, whatever
 * the name resolves to. A browser cannot tell where a name leads, so there the host check alone holds.
 */
export async function pageFetch(address: string, headers: Record<string, string> = {}, publicOnly = false): Promise<{ response: Response; abort: () => void }> {
  const controller = new AbortController();
  // Left running while the body is read: the limit covers the whole exchange.
  setTimeout(() => controller.abort(), PAGE_FETCH_MS);
  const init = { headers, signal: controller.signal };
  const response = inShell()
    ? await shellFetch(address, { ...init, publicOnly })
    : await fetch(address, { ...init, credentials: 'omit', referrerPolicy: 'no-referrer' });
  return { response, abort: () => controller.abort() };
}
