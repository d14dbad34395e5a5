// The CRM's web addresses: which object an address shows, and the label of that object.
import type { Texts } from '../texts';

/** The CRM service's web host. */
export const CRM_HOST: string = ((import.meta.env?.VITE_VELL_CRM_HOST as string | undefined) || 'app.tamo.test').toLowerCase();

export type CrmObject =
  | { kind: 'contact'; company: string; contactId: string; url: string }
  | { kind: 'segment'; company: string; segmentId: string; url: string }
  | { kind: 'deal'; company: string; dealId: string; url: string }
  | { kind: 'document'; company: string; documentId: string; docKind: 'sale' | 'purchase'; url: string };

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

const SEGMENTS: Readonly<Record<string, (company: string, id: string, url: string) => CrmObject>> = {
  contacts: (company, contactId, url) => ({ kind: 'contact', company, contactId, url }),
  segments: (company, segmentId, url) => ({ kind: 'segment', company, segmentId, url }),
  deals: (company, dealId, url) => ({ kind: 'deal', company, dealId, url }),
  sales: (company, documentId, url) => ({ kind: 'document', company, documentId, docKind: 'sale', url }),
  documents: (company, documentId, url) => ({ kind: 'document', company, documentId, docKind: 'sale', url }),
  purchases: (company, documentId, url) => ({ kind: 'document', company, documentId, docKind: 'purchase', url }),
};

export function parseCrmObject(address: string, host = CRM_HOST): CrmObject | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || url.hostname.toLowerCase() !== host) return null;
  const parts = url.pathname.split('/').filter(Boolean).map((p) => {
    try {
      return decodeURIComponent(p);
    } catch {
      return p;
    }
  });
  if (parts[0] !== 'c' || !UUID.test(parts[1] ?? '')) return null;
  for (let i = 2; i < parts.length - 1; i++) {
    const make = Object.hasOwn(SEGMENTS, parts[i]) ? SEGMENTS[parts[i]] : null;
    if (make && UUID.test(parts[i + 1])) return make(parts[1].toLowerCase(), parts[i + 1].toLowerCase(), address);
  }
  return null;
}

/** The reference a mention of the object is kept under. */
export function mentionRef(object: CrmObject): { system: 'tamo'; objectKind: string; objectId: string } {
  const objectId = object.kind === 'contact' ? object.contactId : object.kind === 'segment' ? object.segmentId : object.kind === 'deal' ? object.dealId : object.documentId;
  return { system: 'tamo', objectKind: object.kind, objectId };
}

/** "Contact", "Segment", "Deal", or the document's kind label. */
export function crmObjectLabel(object: CrmObject, texts: Texts): string {
  if (object.kind === 'contact') return texts.tamoContact;
  if (object.kind === 'segment') return texts.tamoSegment;
  if (object.kind === 'deal') return texts.tamoDealObject;
  return texts.tamoKind[object.docKind];
}
