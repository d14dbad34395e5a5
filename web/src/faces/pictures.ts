// Generated face pictures, kept as SVG data addresses in an agent's `picture_url`. They are only
// ever shown through an image element, so nothing in them runs; letters are escaped all the same.
import { FaceTones, type FaceTone } from './tones';

const SVG_PREFIX = 'data:image/svg+xml;utf8,';

function toneColour(tone: string): string {
  return Object.hasOwn(FaceTones, tone) ? FaceTones[tone as FaceTone] : FaceTones.primary;
}

function svgUrl(body: string): string {
  return SVG_PREFIX + encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">${body}</svg>`);
}

const ESCAPES: Readonly<Record<string, string>> = { '&': '&#38;', '<': '&#60;', '>': '&#62;', '"': '&#34;', "'": '&#39;' };

/** Up to two letters, white on the tone. */
export function initialsPicture(letters: string, tone: string): string {
  const shown = Array.from(letters.trim().toUpperCase()).slice(0, 2);
  const chars = shown.length ? shown : ['?'];
  const text = chars.join('').replace(/[&<>"']/g, (c) => ESCAPES[c]);
  const size = chars.length > 1 ? 26 : 30;
  return svgUrl(
    `<rect width="64" height="64" fill="${toneColour(tone)}"/>` +
      `<text x="32" y="32" dy="0.35em" text-anchor="middle" fill="#ffffff" font-weight="600" font-size="${size}" ` +
      `font-family="ui-sans-serif, system-ui, -apple-system, 'Segoe UI', sans-serif">${text}</text>`,
  );
}

const SKINS = ['#F6D7BD', '#E8B98F', '#C68B5E', '#8D5A3B'];
const HAIR_COLOURS = ['#3B2A20', '#6B4429', '#1F1F1F', '#B5793F'];
const HAIR_SHAPES = [
  'M16 30c0-12 7-19 16-19s16 7 16 19c-3-7-9-10-16-10s-13 3-16 10z',
  'M14 40c-2-18 5-29 18-29s20 11 18 29c-2-9-3-16-6-19-4 3-20 3-24 0-3 3-4 10-6 19z',
  'M17 28c1-11 7-17 15-17 9 0 15 6 15 17-4-3-6-8-7-11-5 5-15 7-23 11z',
  'M20 15a7 7 0 1 1 13-3 7 7 0 1 1 11 6c3 3 4 7 4 12-3-7-9-10-16-10s-13 3-16 10c0-6 1-11 4-15z',
];
const FEATURES = '#2B2B2B';

/** One of eight drawn characters (the variant wraps), on the tone. */
export function drawnFacePicture(variant: number, tone: string): string {
  const v = ((Math.trunc(variant) % 8) + 8) % 8;
  const skin = SKINS[v % 4];
  const hair = HAIR_COLOURS[(v + Math.floor(v / 4)) % 4];
  return svgUrl(
    `<rect width="64" height="64" fill="${toneColour(tone)}"/>` +
      '<path d="M12 64c2-11 10-16 20-16s18 5 20 16z" fill="#ffffff" fill-opacity="0.9"/>' +
      `<rect x="27" y="40" width="10" height="10" rx="4" fill="${skin}"/>` +
      `<circle cx="32" cy="30" r="14" fill="${skin}"/>` +
      `<path d="${HAIR_SHAPES[v % 4]}" fill="${hair}"/>` +
      `<circle cx="27" cy="31" r="1.6" fill="${FEATURES}"/><circle cx="37" cy="31" r="1.6" fill="${FEATURES}"/>` +
      `<path d="M27.5 36.5q4.5 3.5 9 0" fill="none" stroke="${FEATURES}" stroke-width="1.6" stroke-linecap="round"/>`,
  );
}
