// A page's preview: its title, description, picture and icon, read from its HTML.
import { mayPreview, privatePreviewsAllowed, shownHost } from './hosts';
import { pageFetch } from './pageFetch';
import { remembered } from './remembered';

export interface LinkPreview {
  url: string;
  host: string;
  title: string;
  description: string | null;
  image: string | null;
  icon: string | null;
  site: string | null;
}

const MAX_CHARS = 300_000;

function resolved(href: string | null | undefined, base: string): string | null {
  if (!href) return null;
  try {
    return new URL(href, base).href;
  } catch {
    return null;
  }
}

/** The preview a page's HTML gives, or null without a title. */
export function parsePreview(html: string, address: string): LinkPreview | null {
  const doc = new DOMParser().parseFromString(html.slice(0, MAX_CHARS), 'text/html');
  const metas = [...doc.querySelectorAll('meta')];
  const meta = (key: string) => {
    const found = metas.find((m) => m.getAttribute('property') === key || m.getAttribute('name') === key);
    return found?.getAttribute('content')?.trim() || null;
  };
  const title = meta('og:title') ?? meta('twitter:title') ?? (doc.querySelector('title')?.textContent?.trim() || null);
  if (!title) return null;
  const iconLink = [...doc.querySelectorAll('link')].find((l) => {
    const rel = (l.getAttribute('rel') ?? '').toLowerCase();
    return rel.split(/\s+/).includes('icon') || rel === 'apple-touch-icon';
  });
  return {
    url: address,
    host: shownHost(address),
    title,
    description: meta('og:description') ?? meta('twitter:description') ?? meta('description'),
    image: resolved(meta('og:image') ?? meta('twitter:image'), address),
    icon: resolved(iconLink?.getAttribute('href') ?? '/favicon.ico', address),
    site: meta('og:site_name'),
  };
}

async function fetchPreview(address: string): Promise<LinkPreview | null> {
  const allowPrivate = privatePreviewsAllowed();
  if (!mayPreview(address, allowPrivate)) return null;
  try {
    // A public name may still lead to a private address: the program checks where it connects.
    const { response } = await pageFetch(address, { accept: 'text/html,application/xhtml+xml' }, !allowPrivate);
    if (!response.ok || !(response.headers.get('content-type') ?? '').includes('html')) return null;
    return parsePreview(await response.text(), address);
  } catch {
    return null;
  }
}

export const previewOf = remembered(fetchPreview);
