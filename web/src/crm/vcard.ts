// Contact cards as vCard 3.0 files, and their file names.

export interface VcardInput {
  name: string | null;
  isCompany: boolean;
  organisation: string | null;
  jobTitle: string | null;
  phone: string | null;
  email: string | null;
  urls: readonly (string | null)[];
  note: string | null;
}

/** The longest file name the desktop program's `open_vcard` takes, in bytes. */
export const VCARD_FILE_NAME_MAX = 80;

const escape = (value: string) => value.replace(/\\/g, '\\\\').replace(/\r\n|\r|\n/g, '\\n').replace(/,/g, '\\,').replace(/;/g, '\\;');

const encoder = new TextEncoder();

/** A line cut on whole characters: 75 bytes first, then 74 after each CR LF and space. */
export function foldLine(line: string): string {
  const pieces: string[] = [];
  let piece = '';
  let bytes = 0;
  for (const char of line) {
    const size = encoder.encode(char).length;
    const limit = pieces.length === 0 ? 75 : 74;
    if (bytes + size > limit) {
      pieces.push(piece);
      piece = '';
      bytes = 0;
    }
    piece += char;
    bytes += size;
  }
  pieces.push(piece);
  return pieces.join('\r\n ');
}

/** The card, or null without a name. */
export function buildVcard(input: VcardInput): string | null {
  const name = input.name?.trim() ?? '';
  if (!name) return null;
  const value = (v: string | null | undefined) => (v ?? '').trim();
  const lines: string[] = ['BEGIN:VCARD', 'VERSION:3.0'];
  const add = (property: string, v: string | null | undefined) => {
    if (value(v)) lines.push(`${property}:${escape(value(v))}`);
  };
  lines.push(input.isCompany ? 'N:;;;;' : `N:${escape(name)};;;;`);
  add('FN', name);
  add('ORG', input.isCompany ? name : input.organisation);
  if (input.isCompany) lines.push('X-ABShowAs:COMPANY');
  if (!input.isCompany) add('TITLE', input.jobTitle);
  add('TEL;TYPE=VOICE', input.phone);
  add('EMAIL;TYPE=INTERNET', input.email);
  for (const url of [...new Set(input.urls.map(value).filter(Boolean))]) add('URL', url);
  add('NOTE', input.note);
  lines.push('END:VCARD');
  return lines.map(foldLine).join('\r\n') + '\r\n';
}

/**
 * The card's file name: the name's ASCII letters and digits, every other run a "-", then
 * ".vcf". The name is cut so that the whole file name fits what `open_vcard` takes: a long
 * name still opens, under its first part.
 */
export function vcardFileName(name: string | null | undefined): string {
  const plain = (name ?? '').trim().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  const base = plain.slice(0, VCARD_FILE_NAME_MAX - '.vcf'.length).replace(/-+$/, '');
  return `${base || 'contact'}.vcf`;
}
