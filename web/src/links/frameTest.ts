// May a page be shown in a frame of this page? Read from its X-Frame-Options and
// Content-Security-Policy headers; "unknown" when the headers could not be read.
import { pageFetch } from './pageFetch';
import { remembered } from './remembered';

export type FrameAnswer = 'yes' | 'no' | 'unknown';

export interface FrameHeaders {
  frameOptions: string | null;
  policy: string | null;
}

interface Place {
  scheme: string;
  host: string;
  port: string;
}

function placeOf(address: string): Place | null {
  try {
    const url = new URL(address);
    const scheme = url.protocol.slice(0, -1);
    const port = url.port || ({ http: '80', https: '443' } as Record<string, string>)[scheme] || '';
    return { scheme, host: url.hostname.toLowerCase(), port };
  } catch {
    return null;
  }
}

const samePlace = (a: Place | null, b: Place | null) => !!a && !!b && a.scheme === b.scheme && a.host === b.host && a.port === b.port;

const HOST_SOURCE = /^(?:([a-z][a-z0-9+.-]*):\/\/)?(\*\.)?([^/:]+)(?::(\d+|\*))?(?:\/.*)?$/;

/** Whether one frame-ancestors source lets the page `origin` frame the page at `page`. */
export function sourceAllows(source: string, page: Place | null, origin: Place | null): boolean {
  const s = source.toLowerCase();
  if (!origin) return false;
  if (s === '*') return true;
  if (s === "'self'") return samePlace(page, origin);
  if (/^[a-z][a-z0-9+.-]*:$/.test(s)) return s.slice(0, -1) === origin.scheme;
  if (s.startsWith("'")) return false;
  const m = HOST_SOURCE.exec(s);
  if (!m) return false;
  const [, scheme, wildcard, host, port] = m;
  const schemeOk = scheme ? scheme === origin.scheme : origin.scheme === 'http' || origin.scheme === 'https';
  const hostOk = wildcard ? origin.host.endsWith(`.${host}`) : origin.host === host;
  const portOk = !port || port === '*' || port === origin.port;
  return schemeOk && hostOk && portOk;
}

/** The answer for a page's headers, its address and the address of this page's origin. */
export function frameAllowed(headers: FrameHeaders, pageAddress: string, origin: string): boolean {
  const page = placeOf(pageAddress);
  const own = placeOf(origin);
  const ancestors = (headers.policy ?? '')
    .split(',')
    .flatMap((part) => part.split(';'))
    .map((directive) => directive.trim().split(/\s+/))
    .filter(([name]) => name?.toLowerCase() === 'frame-ancestors')
    .map(([, ...sources]) => sources);
  if (ancestors.length > 0) return ancestors.every((sources) => sources.some((s) => sourceAllows(s, page, own)));
  const options = headers.frameOptions?.toLowerCase();
  if (options) {
    if (options.includes('deny')) return false;
    if (options.includes('sameorigin') && !samePlace(page, own)) return false;
  }
  return true;
}

export interface FrameTest {
  answer: FrameAnswer;
  /** The page says it is a PDF: it is framed without the sandbox (the viewer needs it). */
  pdf: boolean;
}

/** A content type that names a PDF: only then is a page framed without the sandbox. */
export function isPdfType(contentType: string | null | undefined): boolean {
  return /^\s*application\/pdf\s*(;|$)/i.test(contentType ?? '');
}

async function testFrame(address: string): Promise<FrameTest> {
  try {
    const { response, abort } = await pageFetch(address);
    const headers = { frameOptions: response.headers.get('x-frame-options'), policy: response.headers.get('content-security-policy') };
    const pdf = isPdfType(response.headers.get('content-type'));
    void response.body?.cancel().catch(() => {});
    abort();
    return { answer: frameAllowed(headers, address, window.location.origin) ? 'yes' : 'no', pdf };
  } catch {
    return { answer: 'unknown', pdf: false };
  }
}

export const frameTest = remembered(testFrame);
