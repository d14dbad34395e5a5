// The locale every number, date and amount on the page is written in.
//
// Left to itself, Intl takes the engine's default locale, and engines disagree: WebKitGTK reads
// the process's POSIX locale, so a program started under LANG=C (or C.UTF-8) formats as ICU's
// "en-US-u-va-posix", without digit grouping and with "€ 4200.00", while Chromium writes
// "€4,200.00" for the same machine. Naming the locale explicitly gives both the same text.

const POSIX_NAMES = /^(?:c|posix)$/i;
const POSIX_VARIANT = /-va-posix\b/i;
const FALLBACK = 'en-US';

/** A system language written as a BCP 47 tag: "de_DE.UTF-8" → "de-DE"; none for C, POSIX or a malformed tag. */
export function languageTag(system: string): string | null {
  const bare = system.trim().split(/[.@]/)[0].replace(/_/g, '-');
  if (!bare || POSIX_NAMES.test(bare)) return null;
  try {
    return Intl.getCanonicalLocales(bare)[0] ?? null;
  } catch {
    return null;
  }
}

/** The engine's default without ICU's POSIX variant: "en-US-u-va-posix" → "en-US". */
export function withoutPosix(locale: string): string {
  const cleaned = locale.replace(POSIX_VARIANT, '').replace(/-u$/i, '');
  return languageTag(cleaned) ?? FALLBACK;
}

/** The first usable system language, else the engine's default cleaned of the POSIX variant. */
export function formatLocale(languages: readonly string[], engineDefault: string): string {
  for (const language of languages) {
    const tag = languageTag(language);
    if (tag) return tag;
  }
  return withoutPosix(engineDefault);
}

let chosen: string | null = null;

/** This page's formatting locale, worked out once. */
export function pageLocale(): string {
  if (chosen === null) {
    const languages = typeof navigator === 'undefined' ? [] : navigator.languages?.length ? navigator.languages : [navigator.language ?? ''];
    chosen = formatLocale(languages, new Intl.NumberFormat().resolvedOptions().locale);
  }
  return chosen;
}
