// The CRM contacts a forward of an artifact card may go to: the ones named most recently in the
// space's messages, read as contact cards on this device or through the server.
import type { BackendClient } from '../backend/client';
import { invokeCommand } from '../bridge/commands';
import { isDesktop } from '../bridge/platform';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const MENTIONS_READ = 300;
const CONTACTS_SHOWN = 20;
const READ_LIMIT_MS = 10_000;

export interface MentionRow {
  object_id: string;
  scope_id: string | null;
  created_at: string;
}

export interface ContactRef {
  company: string;
  contact: string;
}

export interface CrmContact extends ContactRef {
  name: string;
}

/** Newest first, UUID pairs only, one per contact, at most twenty. */
export function recentContactRefs(rows: readonly MentionRow[]): ContactRef[] {
  const sorted = [...rows].sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
  const out: ContactRef[] = [];
  for (const row of sorted) {
    if (!UUID.test(row.object_id) || !row.scope_id || !UUID.test(row.scope_id)) continue;
    if (out.some((c) => c.contact.toLowerCase() === row.object_id.toLowerCase())) continue;
    out.push({ company: row.scope_id, contact: row.object_id });
    if (out.length === CONTACTS_SHOWN) break;
  }
  return out;
}

function within<T>(work: Promise<T>): Promise<T | null> {
  return Promise.race([work, new Promise<null>((done) => setTimeout(() => done(null), READ_LIMIT_MS))]).catch(() => null);
}

async function readContact(client: BackendClient, ref: ContactRef): Promise<CrmContact | null> {
  const answer = await within(
    isDesktop()
      ? invokeCommand<unknown>('tamo_contact', { company: ref.company, id: ref.contact })
      : client.functions.invoke('tamo-relay', { body: { action: 'read', object: 'contact', company: ref.company, id: ref.contact } }).then((r) => (r.error ? null : r.data)),
  );
  const contact = answer && typeof answer === 'object' ? (answer as { contact?: { name?: unknown } }).contact : null;
  return contact && typeof contact.name === 'string' && contact.name.trim() ? { ...ref, name: contact.name.trim() } : null;
}

export async function recentCrmContacts(client: BackendClient, spaceId: string): Promise<CrmContact[]> {
  const { data, error } = await client
    .from('message_mentions')
    .select('object_id, scope_id, created_at')
    .eq('family_id', spaceId)
    .eq('system', 'tamo')
    .eq('object_kind', 'contact')
    .order('created_at', { ascending: false })
    .limit(MENTIONS_READ);
  if (error) return [];
  const found = await Promise.all(recentContactRefs((data ?? []) as MentionRow[]).map((ref) => readContact(client, ref)));
  return found.filter((c): c is CrmContact => c !== null);
}

export type ShareAnswer = 'done' | 'refused' | 'failed';

export interface ArtifactShare {
  messageId: string;
  title: string;
  caption: string | null;
  url: string | null;
  media: string;
  maker: string | null;
  note: string | null;
}

/** Keeps the card as a note on the contact's timeline (on this device only). */
export async function shareArtifact(contact: ContactRef, share: ArtifactShare): Promise<ShareAnswer> {
  const title = share.title.trim().slice(0, 300);
  if (!isDesktop() || !title || !UUID.test(share.messageId)) return 'failed';
  const body = [share.caption?.trim(), share.note?.trim()].filter(Boolean).join('\n\n').slice(0, 4000) || null;
  const link = share.url && /^https:\/\/\S+$/.test(share.url) && share.url.length <= 2000 ? share.url : null;
  try {
    await invokeCommand('tamo_log_activity', {
      company: contact.company, contact: contact.contact, subject: title, body, link,
      sourceRef: `artifact:${share.messageId.toLowerCase()}:${contact.contact}`,
      payload: { kind: 'artifact', media: share.media, ...(share.maker ? { made_by: share.maker } : {}) },
    });
    return 'done';
  } catch (error) {
    return /refus|denied|forbidden|permission|42501/i.test(String(error)) ? 'refused' : 'failed';
  }
}
