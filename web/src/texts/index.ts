import { en, type Texts } from './en';
import { fr } from './fr';
import { nl } from './nl';

export type { Texts } from './en';

/** Every text of the page, per interface language, in this order. */
export const TextTable: Readonly<Record<'en' | 'fr' | 'nl', Texts>> = { en, fr, nl };

export type UiLanguage = keyof typeof TextTable;

function systemLanguage(): string {
  return typeof navigator === 'undefined' ? '' : (navigator.language ?? '');
}

/** The interface language for a system language: its primary subtag when the table has it. */
export function uiLanguage(system: string = systemLanguage()): UiLanguage {
  const primary = system.toLowerCase().split('-')[0];
  // An own key only: "constructor" and other inherited names must never pick a record.
  return Object.hasOwn(TextTable, primary) ? (primary as UiLanguage) : 'en';
}

export function textsFor(system: string = systemLanguage()): Texts {
  return TextTable[uiLanguage(system)];
}

/** "Ann", "Ann and Bob", "Ann, Bob and Cy". */
export function joinNames(names: readonly string[], and: string): string {
  if (names.length === 0) return '';
  if (names.length === 1) return names[0];
  return `${names.slice(0, -1).join(', ')} ${and} ${names[names.length - 1]}`;
}

export type FillValues = Readonly<Record<string, string | number>>;

function asText(value: string | number): string {
  return typeof value === 'number' ? String(value) : value;
}

/** Replaces the first occurrence of each placeholder, as plain text. */
export function fill(text: string, values: FillValues): string {
  let out = text;
  for (const [name, value] of Object.entries(values)) {
    // A function replacement keeps "$&" and friends in the value literal.
    out = out.replace(`{${name}}`, () => asText(value));
  }
  return out;
}

/** Replaces every occurrence: for the texts that name the same thing twice. */
export function fillAll(text: string, values: FillValues): string {
  let out = text;
  for (const [name, value] of Object.entries(values)) out = out.split(`{${name}}`).join(asText(value));
  return out;
}

/** A count that has not arrived yet is written as an ellipsis. */
export function countText(count: number | null | undefined): string {
  return count == null ? '…' : String(count);
}

/** The one/many pair: the singular text only when the count is exactly 1. */
export function oneOrMany(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

/** A nested group looked up by a data value; an unknown value shows as itself. */
export function groupText(group: Readonly<Record<string, string>>, value: string): string {
  return Object.hasOwn(group, value) ? group[value] : value;
}

/** Splits a text at a placeholder so a link can stand between the two pieces. */
export function splitAt(text: string, name: string): [string, string] {
  const mark = `{${name}}`;
  const at = text.indexOf(mark);
  return at < 0 ? [text, ''] : [text.slice(0, at), text.slice(at + mark.length)];
}
