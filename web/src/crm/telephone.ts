import { phoneNumbers } from '../links/reading';

/** The tel: address of a phone text that reads as one telephone number, else null. */
export function telephoneHref(phone: string | null): string | null {
  const text = phone?.trim() ?? '';
  const found = text ? phoneNumbers(text) : [];
  return found.length === 1 && found[0].start === 0 && found[0].end === text.length ? found[0].href : null;
}
