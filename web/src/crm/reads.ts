// CRM reads: one object per address, kept a minute (a read that answers nothing is forgotten at
// once), given up after ten seconds, through the keys on this computer or the back end's relay.
import { backend } from '../backend/client';
import { invokeCommand } from '../bridge/commands';
import { crmAccess, onCrmReset, relayStatus } from './access';
import { contactCardData, contactSheetData, type ContactCardData, type ContactSheetData } from './contactData';
import { parseCrmObject, type CrmObject } from './crmObject';
import { documentCardData, documentSheetData, relayHasPdf, type DocumentCardData, type DocumentSheetData } from './documentData';
import { segmentCardData, type SegmentCardData } from './segmentData';

export const CRM_KEEP_MS = 60_000;
export const CRM_READ_LIMIT_MS = 10_000;

const kept = new Map<string, { at: number; answer: Promise<unknown | null> }>();
onCrmReset(() => kept.clear());

const isObject = (v: unknown) => typeof v === 'object' && v !== null && !Array.isArray(v);

async function relayed(body: Record<string, unknown>): Promise<unknown | null> {
  const { data, error } = await backend().functions.invoke('tamo-relay', { body });
  return error ? null : data;
}

/** The one request an object takes for this window's access; null where it has none. */
async function fetchObject(object: CrmObject): Promise<unknown | null> {
  const access = await crmAccess();
  if (access === 'device') {
    if (object.kind === 'contact') return invokeCommand('tamo_contact', { company: object.company, id: object.contactId });
    if (object.kind === 'segment') return invokeCommand('tamo_segment', { company: object.company, id: object.segmentId });
    if (object.kind === 'document') return invokeCommand('tamo_document', { id: object.documentId, kind: object.docKind });
    return null;
  }
  if (access !== 'relay') return null;
  if (object.kind === 'contact') return relayed({ action: 'read', object: 'contact', company: object.company, id: object.contactId });
  if (object.kind === 'document') return relayed({ action: 'read', object: 'document', company: object.company, id: object.documentId });
  return null;
}

/** Null after `ms`; the request itself runs on. */
export function within<T>(work: Promise<T>, ms: number): Promise<T | null> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((done) => {
    timer = setTimeout(() => done(null), ms);
  });
  return Promise.race([work.catch(() => null), late]).finally(() => clearTimeout(timer));
}

export function readCrmObject(object: CrmObject, now = Date.now()): Promise<unknown | null> {
  if (object.kind === 'deal') return Promise.resolve(null);
  const hit = kept.get(object.url);
  if (hit && now - hit.at < CRM_KEEP_MS) return hit.answer;
  const answer = within(fetchObject(object), CRM_READ_LIMIT_MS).then((v) => (isObject(v) ? v : null));
  kept.set(object.url, { at: now, answer });
  void answer.then((v) => {
    if (v === null && kept.get(object.url)?.answer === answer) kept.delete(object.url);
  });
  return answer;
}

/** Forgets the kept reads of these addresses' objects. */
export function forgetCrmReads(...addresses: string[]): void {
  const ids = new Set(addresses.map((a) => objectKey(parseCrmObject(a))).filter(Boolean));
  for (const url of [...kept.keys()]) if (ids.has(objectKey(parseCrmObject(url)))) kept.delete(url);
}

function objectKey(object: CrmObject | null): string {
  if (!object) return '';
  const id = object.kind === 'contact' ? object.contactId : object.kind === 'segment' ? object.segmentId : object.kind === 'deal' ? object.dealId : object.documentId;
  return `${object.company}|${object.kind}|${id}`;
}

export async function contactCard(address: string): Promise<ContactCardData | null> {
  const object = parseCrmObject(address);
  return object?.kind === 'contact' ? contactCardData(await readCrmObject(object), address) : null;
}

export async function contactSheet(address: string): Promise<ContactSheetData | null> {
  const object = parseCrmObject(address);
  return object?.kind === 'contact' ? contactSheetData(await readCrmObject(object), address, object.company) : null;
}

export async function segmentCard(address: string): Promise<SegmentCardData | null> {
  const object = parseCrmObject(address);
  return object?.kind === 'segment' ? segmentCardData(await readCrmObject(object), address, object.company) : null;
}

export async function documentCard(address: string): Promise<DocumentCardData | null> {
  const object = parseCrmObject(address);
  return object?.kind === 'document' ? documentCardData(await readCrmObject(object), address, object.docKind) : null;
}

function pdfAddress(base64: unknown): string | null {
  if (typeof base64 !== 'string' || !base64) return null;
  try {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  } catch {
    return null;
  }
}

/**
 * The document with its PDF. An invoice or credit note without a PDF address of its own gets
 * the relay's copy as a local address, which the caller releases (`URL.revokeObjectURL`).
 */
export async function documentSheet(address: string): Promise<DocumentSheetData | null> {
  const object = parseCrmObject(address);
  if (object?.kind !== 'document') return null;
  const data = documentSheetData(await readCrmObject(object), address, object.docKind);
  if (!data || data.pdfUrl || !relayHasPdf(data) || (await relayStatus()) !== 'on') return data;
  const answer = await within(relayed({ action: 'pdf', object: 'document', company: object.company, id: object.documentId }), CRM_READ_LIMIT_MS);
  const local = pdfAddress(isObject(answer) ? (answer as { pdf?: unknown }).pdf : null);
  return local ? { ...data, pdfUrl: local, localPdf: true } : data;
}

/**
 * Whether a CRM sheet can show the address: a contact or a document that reads. The decision
 * takes the object's read only; the PDF is fetched by the sheet itself.
 */
export async function showsInSheet(address: string): Promise<boolean> {
  const object = parseCrmObject(address);
  if (object?.kind === 'contact') return contactSheetData(await readCrmObject(object), address, object.company) !== null;
  if (object?.kind === 'document') return documentSheetData(await readCrmObject(object), address, object.docKind) !== null;
  return false;
}
