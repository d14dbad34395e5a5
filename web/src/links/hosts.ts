// Which addresses open inside the page (the space's preview hosts), which may open in a page
// window, and which hosts are never fetched for a preview by themselves.
import { WEB_DOMAIN } from '../tags/tagLinks';

const CONFIGURED = (import.meta.env?.VITE_VELL_PREVIEW_HOSTS as string | undefined) ?? '';

/** Used when a space lists none: the product's own site, unless the build names others. */
export const DEFAULT_PREVIEW_HOSTS: readonly string[] = CONFIGURED.trim() ? CONFIGURED.split(',') : [WEB_DOMAIN];

export function hostKey(host: string): string {
  return host.trim().toLowerCase().replace(/^www\./, '');
}

/** The space's `preview_hosts` when it is a list of texts (empty means none), else the default. */
export function previewHostsOf(settings: unknown): string[] {
  const listed = (settings as { preview_hosts?: unknown } | null | undefined)?.preview_hosts;
  const hosts = Array.isArray(listed) && listed.every((h) => typeof h === 'string') ? (listed as string[]) : DEFAULT_PREVIEW_HOSTS;
  return hosts.map(hostKey).filter(Boolean);
}

function parsed(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

/** An https address whose host is one of the preview hosts: it opens in the page sheet. */
export function isInside(address: string, hosts: readonly string[]): boolean {
  const url = parsed(address);
  return !!url && url.protocol === 'https:' && hosts.map(hostKey).includes(hostKey(url.hostname));
}

/** The page sheet and page windows show https pages only. */
export function isSheetAddress(address: string): boolean {
  const url = parsed(address);
  return !!url && url.protocol === 'https:' && !!url.hostname;
}

/** Offered a page window of its own: "https://" (any case) and a host character. */
export function isWindowAddress(address: string): boolean {
  return /^https:\/\/[^/\s]/i.test(address);
}

/** The host shown for an address: its host name without "www.", else the address itself. */
export function shownHost(address: string): string {
  const url = parsed(address);
  return url?.hostname ? url.hostname.replace(/^www\./i, '') : address;
}

function privateV4(host: string): boolean {
  const parts = host.split('.').map(Number);
  if (parts.length !== 4 || parts.some((p) => !Number.isInteger(p))) return false;
  const [a, b] = parts;
  return a === 0 || a === 10 || a === 127 || (a === 169 && b === 254) || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168) || (a === 100 && b >= 64 && b <= 127);
}

function privateV6(host: string): boolean {
  const bare = host.replace(/^\[|\]$/g, '').toLowerCase();
  if (bare === '::1' || bare === '::') return true;
  const mapped = /^::ffff:(.+)$/.exec(bare);
  if (mapped) {
    const tail = mapped[1];
    if (tail.includes('.')) return privateV4(tail);
    const [hi, lo] = tail.split(':').map((h) => parseInt(h, 16));
    return privateV4([hi >> 8, hi & 255, lo >> 8, lo & 255].join('.'));
  }
  return /^f[cd][0-9a-f]{0,2}:/.test(bare) || /^fe[89ab][0-9a-f]?:/.test(bare);
}

/** Loopback, private-network and link-local hosts (the parser has already normalised them). */
export function isPrivateHost(hostname: string): boolean {
  const host = hostname.toLowerCase().replace(/\.$/, '');
  if (host === 'localhost' || host.endsWith('.localhost')) return true;
  return host.includes(':') ? privateV6(host) : privateV4(host);
}

/** The test build previews this machine's own sites once the tests ask for it. */
export function privatePreviewsAllowed(): boolean {
  if (import.meta.env?.VITE_VELL_TEST_BUILD !== '1') return false;
  try {
    return localStorage.getItem('vell.test.previewPrivateHosts') === '1';
  } catch {
    return false;
  }
}

/** Whether a card may fetch this address's preview by itself. */
export function mayPreview(address: string, allowPrivate = privatePreviewsAllowed()): boolean {
  const url = parsed(address);
  if (!url || url.protocol !== 'https:' || !address.startsWith('https://')) return false;
  return allowPrivate || !isPrivateHost(url.hostname);
}
