// A CRM segment as its card shows it, from the device's `tamo_segment` answer.
import { contactAddress, isUuid } from './contactData';
import { textOf } from './format';

export interface SegmentCardData {
  url: string;
  name: string | null;
  members: string[];
}

export function segmentCardData(answer: unknown, url: string, company: string): SegmentCardData | null {
  if (typeof answer !== 'object' || answer === null || !Array.isArray((answer as { members?: unknown }).members)) return null;
  const { members, name } = answer as { members: unknown[]; name?: unknown };
  const addresses = [...new Set(members.filter(isUuid).map((id) => contactAddress(company, id)))];
  return { url, name: textOf(name), members: addresses };
}
