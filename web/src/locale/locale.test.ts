import { describe, expect, test } from 'vitest';
import { formatLocale, languageTag, withoutPosix } from './formatLocale';

describe('the formatting locale', () => {
  test.each([
    ['en-US', 'en-US'],
    ['de_DE.UTF-8', 'de-DE'],
    ['fr_FR@euro', 'fr-FR'],
    ['nl', 'nl'],
    ['EN-gb', 'en-GB'],
    ['C', null],
    ['C.UTF-8', null],
    ['POSIX', null],
    ['', null],
    ['not a tag!', null],
  ])('the system language %j is the tag %j', (system, tag) => {
    expect(languageTag(system)).toBe(tag);
  });

  test.each([
    ['en-US-u-va-posix', 'en-US'],
    ['en-US-u-ca-gregory-va-posix', 'en-US-u-ca-gregory'],
    ['de-DE', 'de-DE'],
    ['und', 'und'],
    ['', 'en-US'],
  ])('the engine default %j is cleaned to %j', (engine, clean) => {
    expect(withoutPosix(engine)).toBe(clean);
  });

  test.each([
    // WebKitGTK under LANG=C: navigator says "C", the engine default carries the POSIX variant.
    [['C'], 'en-US-u-va-posix', 'en-US'],
    [['C.UTF-8', 'fr-FR'], 'en-US-u-va-posix', 'fr-FR'],
    [['nl-BE', 'en'], 'en-US', 'nl-BE'],
    [[], 'de-AT', 'de-AT'],
  ])('the languages %j with the default %j format as %j', (languages, engine, locale) => {
    expect(formatLocale(languages, engine)).toBe(locale);
  });

  // What the program showed before: the same amount and number read differently in the two engines.
  test.each([
    [{ style: 'currency', currency: 'EUR' } as const, 4200, '€4,200.00'],
    [{}, 1234567.891, '1,234,567.891'],
  ])('under LANG=C a number with %j reads as in Chromium', (options, n, text) => {
    const locale = formatLocale(['C'], 'en-US-u-va-posix');
    expect(new Intl.NumberFormat(locale, options).format(n)).toBe(text);
  });

  test('under LANG=C names sort as people read them, not in character-code order', () => {
    const locale = formatLocale(['C'], 'en-US-u-va-posix');
    const names = ['bob', 'Zoe', 'adam', 'Émile'];
    expect(names.sort(new Intl.Collator(locale, { numeric: true, sensitivity: 'base' }).compare)).toEqual(['adam', 'bob', 'Émile', 'Zoe']);
  });
});
