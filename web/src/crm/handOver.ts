// Handing a contact's card to the system: the desktop program opens it with the address book;
// a browser downloads it.
import { invokeCommand } from '../bridge/commands';
import { isDesktop } from '../bridge/platform';
import type { ContactCardData } from './contactData';
import { buildVcard, vcardFileName, type VcardInput } from './vcard';

export const DOWNLOAD_RELEASE_MS = 1_000;

export function contactVcard(data: ContactCardData): VcardInput {
  return { name: data.name, isCompany: data.isCompany, organisation: data.organisation, jobTitle: data.jobTitle, phone: data.phone, email: data.email, urls: [data.linkedin, data.url], note: null };
}

/** Whether the card was handed over (false when there is none or the system refused it). */
export async function handOverVcard(input: VcardInput): Promise<boolean> {
  const card = buildVcard(input);
  if (!card) return false;
  const fileName = vcardFileName(input.name);
  if (isDesktop()) return invokeCommand('open_vcard', { fileName, card }).then(() => true, () => false);
  const href = URL.createObjectURL(new Blob([card], { type: 'text/vcard;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = href;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(href), DOWNLOAD_RELEASE_MS);
  return true;
}
