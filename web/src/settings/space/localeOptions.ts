// The languages a space's agents may answer in.
import { languageTag, pageLocale } from '../../locale/formatLocale';

export const SPACE_LANGUAGES = [
  'ar', 'ca-ES', 'cs-CZ', 'da-DK', 'de-AT', 'de-BE', 'de-CH', 'de-DE', 'el-GR', 'en-AU', 'en-CA', 'en-GB', 'en-IE', 'en-IN',
  'en-US', 'en-ZA', 'es-AR', 'es-ES', 'es-MX', 'et-EE', 'fi-FI', 'fr-BE', 'fr-CA', 'fr-CH', 'fr-FR', 'fr-LU', 'he-IL', 'hi-IN',
  'hu-HU', 'id-ID', 'it-CH', 'it-IT', 'ja-JP', 'ko-KR', 'lb-LU', 'lt-LT', 'lv-LV', 'nb-NO', 'nl-BE', 'nl-NL', 'pl-PL', 'pt-BR',
  'pt-PT', 'ro-RO', 'ru-RU', 'sk-SK', 'sl-SI', 'sv-SE', 'th-TH', 'tr-TR', 'uk-UA', 'vi-VN', 'zh-CN', 'zh-TW',
] as const;

export interface LocaleOption {
  value: string;
  label: string;
  hint: string;
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  return navigator.languages?.length ? navigator.languages : navigator.language ? [navigator.language] : [];
}

function nameOf(tag: string, language: string): string {
  try {
    const name = new Intl.DisplayNames([language], { type: 'language', fallback: 'none' }).of(tag);
    return name ? name.charAt(0).toLocaleUpperCase(language) + name.slice(1) : tag;
  } catch {
    return tag;
  }
}

/** The space's locale, the device's regional languages, then the fixed list; named in `language`, sorted by name. */
export function localeOptions(current: string | null | undefined, asked: string = pageLocale(), system: readonly string[] = systemLanguages()): LocaleOption[] {
  // A POSIX system language ("C" under LANG=C) names no language: the names would all read as tags.
  const language = languageTag(asked) ?? pageLocale();
  const tags = [...(current ? [current] : []), ...system.map(languageTag).filter((tag): tag is string => !!tag?.includes('-')), ...SPACE_LANGUAGES];
  const unique = [...new Set(tags)];
  let collator: Intl.Collator;
  try {
    collator = new Intl.Collator(language);
  } catch {
    collator = new Intl.Collator();
  }
  return unique.map((tag) => ({ value: tag, label: nameOf(tag, language), hint: tag })).sort((a, b) => collator.compare(a.label, b.label));
}
