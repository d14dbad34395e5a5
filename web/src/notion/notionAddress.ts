// Notion page addresses and the page id they name.

/** Notion's own page hosts; any host under its public-site domain also serves pages. */
const PAGE_HOSTS = ['notion.so', 'www.notion.so', 'www.notion.com'];
const SITE_DOMAIN = '.notion.site';

const hex32 = /([0-9a-f]{32})$/i;
const dashed = /([0-9a-f]{8})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{12})$/i;

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** The 32 lower-case hexadecimal digits of the page, or null when the address is no Notion page. */
export function notionPageId(address: string): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  const host = url.hostname.toLowerCase();
  if (url.protocol !== 'https:' || !(PAGE_HOSTS.includes(host) || host.endsWith(SITE_DOMAIN))) return null;
  const p = url.searchParams.get('p');
  const fromP = p ? hex32.exec(p) : null;
  if (fromP) return fromP[1].toLowerCase();
  const last = decoded(url.pathname.split('/').filter(Boolean).pop() ?? '');
  const plain = hex32.exec(last);
  if (plain) return plain[1].toLowerCase();
  const groups = dashed.exec(last);
  return groups ? groups.slice(1).join('').toLowerCase() : null;
}
