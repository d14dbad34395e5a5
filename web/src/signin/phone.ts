export interface PhoneCountry {
  code: string;
  name: string;
  flag: string;
  dial: string;
  minLocal: number;
  maxLocal: number;
  placeholder: string;
}

/** The countries the phone input offers, in this order. */
export const PhoneCountry: readonly PhoneCountry[] = [
  { code: 'BE', name: 'Belgique', flag: '🇧🇪', dial: '32', minLocal: 9, maxLocal: 9, placeholder: '476 12 34 56' },
  { code: 'FR', name: 'France', flag: '🇫🇷', dial: '33', minLocal: 9, maxLocal: 9, placeholder: '6 12 34 56 78' },
  { code: 'NL', name: 'Pays-Bas', flag: '🇳🇱', dial: '31', minLocal: 9, maxLocal: 9, placeholder: '6 12 34 56 78' },
  { code: 'LU', name: 'Luxembourg', flag: '🇱🇺', dial: '352', minLocal: 6, maxLocal: 9, placeholder: '621 23 45 67' },
  { code: 'ES', name: 'España', flag: '🇪🇸', dial: '34', minLocal: 9, maxLocal: 9, placeholder: '612 34 56 78' },
  { code: 'DE', name: 'Deutschland', flag: '🇩🇪', dial: '49', minLocal: 10, maxLocal: 12, placeholder: '151 23456789' },
  { code: 'CH', name: 'Schweiz', flag: '🇨🇭', dial: '41', minLocal: 9, maxLocal: 9, placeholder: '78 123 45 67' },
  { code: 'IT', name: 'Italia', flag: '🇮🇹', dial: '39', minLocal: 9, maxLocal: 11, placeholder: '312 345 6789' },
  { code: 'GB', name: 'UK', flag: '🇬🇧', dial: '44', minLocal: 10, maxLocal: 10, placeholder: '7400 123456' },
];

const REGION_OF_TAG = /^[A-Za-z]{2,3}(?:[-_][A-Za-z]{4})?[-_]([A-Za-z]{2})(?:$|[-_])/;

/** The first listed country named by the region of a language tag ("fr-BE", "de_CH"). */
export function countryFromLanguages(tags: readonly string[]): PhoneCountry | null {
  for (const tag of tags) {
    const region = REGION_OF_TAG.exec(tag)?.[1]?.toUpperCase();
    const country = PhoneCountry.find((c) => c.code === region);
    if (country) return country;
  }
  return null;
}

/** The listed country whose dial code begins a "+" number, the longest dial code first. */
export function countryOfNumber(value: string): PhoneCountry | null {
  if (!value.startsWith('+')) return null;
  const digits = value.slice(1);
  const byLength = [...PhoneCountry].sort((a, b) => b.dial.length - a.dial.length);
  return byLength.find((c) => digits.startsWith(c.dial)) ?? null;
}

export function isPhoneComplete(value: string): boolean {
  if (!value.startsWith('+')) return false;
  const country = countryOfNumber(value);
  if (!country) return /^\+[1-9]\d{7,14}$/.test(value);
  const local = value.slice(1 + country.dial.length);
  return /^\d*$/.test(local) && local.length >= country.minLocal && local.length <= country.maxLocal;
}

/** The country's name in the given language, from the platform when it knows the region. */
export function countryName(country: PhoneCountry, language: string): string {
  try {
    return new Intl.DisplayNames([language], { type: 'region', fallback: 'none' }).of(country.code) ?? country.name;
  } catch {
    return country.name;
  }
}

/** The national part of a stored value, when it starts with "+" and the country's dial code. */
export function nationalPart(value: string, country: PhoneCountry | null): string {
  if (!country) return '';
  const prefix = `+${country.dial}`;
  return value.startsWith(prefix) ? value.slice(prefix.length) : '';
}

/**
 * The value a country and a typed national text make: "+", the dial code and the digits. With
 * no country the text is the whole number, dial code included.
 */
export function phoneValue(country: PhoneCountry | null, national: string): string {
  const digits = national.replace(/\D/g, '');
  if (!digits) return '';
  return country ? `+${country.dial}${digits}` : `+${digits}`;
}

export interface PhoneEntry {
  country: PhoneCountry | null;
  /** The national digits under a country; the whole number, "+" first, without one. */
  national: string;
}

/**
 * What the input shows for a value: a listed country and its national digits; a stored number
 * of any other country in full, under no country, so that typing edits that number instead of
 * replacing it; an empty value under the country of the device's languages.
 */
export function phoneEntry(value: string, languages: readonly string[]): PhoneEntry {
  const country = countryOfNumber(value);
  if (country) return { country, national: nationalPart(value, country) };
  if (value) return { country: null, national: value };
  return { country: countryFromLanguages(languages), national: '' };
}

/** What is typed into the number field: digits and spaces, and a leading "+" for a whole number. */
export function typedNational(country: PhoneCountry | null, typed: string): string {
  const kept = typed.replace(/[^\d ]/g, '');
  return !country && typed.trimStart().startsWith('+') ? `+${kept.trimStart()}` : kept;
}

/** The entry after choosing a country: a whole number keeps its digits after that dial code. */
export function chooseCountry(entry: PhoneEntry, country: PhoneCountry): PhoneEntry {
  if (entry.country) return { country, national: entry.national };
  const digits = entry.national.replace(/\D/g, '');
  return { country, national: digits.startsWith(country.dial) ? digits.slice(country.dial.length) : digits };
}
