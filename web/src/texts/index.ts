import type { Texts } from './en';

export type { Texts } from './en';

// One chunk per language, so a window downloads only the table of its own language. The keys
// are the interface languages, in the table's order. (Tests that read the tables side by side
// import `TextTable` from './table'; the page never does.)
const TABLES = {
  en: () => import('./en').then((m) => m.en),
  fr: () => import('./fr').then((m) => m.fr),
  nl: () => import('./nl').then((m) => m.nl),
} satisfies Record<string, () => Promise<Texts>>;

export type UiLanguage = keyof typeof TABLES;

export const UI_LANGUAGES = Object.keys(TABLES) as readonly UiLanguage[];

const loaded = new Map<UiLanguage, Texts>();

function systemLanguage(): string {
  return typeof navigator === 'undefined' ? '' : (navigator.language ?? '');
}

/** The interface language for a system language: its primary subtag when the table has it. */
export function uiLanguage(system: string = systemLanguage()): UiLanguage {
  const primary = system.toLowerCase().split('-')[0];
  // An own key only: "constructor" and other inherited names must never pick a record.
  return Object.hasOwn(TABLES, primary) ? (primary as UiLanguage) : 'en';
}

/**
 * Fetches one language's table, once. The page awaits this before it draws anything, so no
 * screen ever shows another language's texts first. A table that cannot be fetched (a browser
 * gone offline mid-deploy) falls back to English rather than leaving the window blank.
 */
export async function loadTexts(language: UiLanguage): Promise<Texts> {
  const known = loaded.get(language);
  if (known) return known;
  let texts: Texts;
  try {
    texts = await TABLES[language]();
  } catch (error) {
    if (language === 'en') throw error;
    console.error('texts', language, error);
    texts = await loadTexts('en');
  }
  loaded.set(language, texts);
  return texts;
}

/** The table of the interface language; loadTexts must have fetched it first. */
export function textsFor(system: string = systemLanguage()): Texts {
  const language = uiLanguage(system);
  const texts = loaded.get(language);
  if (!texts) throw new Error(`the ${language} texts are used before they are loaded`);
  return texts;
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
