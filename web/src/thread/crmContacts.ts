// The CRM contacts a forward of an artifact card may go to: the ones named most recently in the
// space's messages, read as contact cards on this device or through the server.
import type { BackendClient } from '../backend/client';
import { shareArtifact as shareOnTimeline, type ArtifactShare } from '../crm/actions';
import { contactAddress } from '../crm/contactData';
import { contactCard } from '../crm/reads';
import type { CrmActionAnswer } from '../crm/refusal';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const MENTIONS_READ = 300;
const CONTACTS_SHOWN = 20;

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

async function readContact(ref: ContactRef): Promise<CrmContact | null> {
  const card = await contactCard(contactAddress(ref.company, ref.contact));
  return card?.name ? { ...ref, name: card.name } : null;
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
  const found = await Promise.all(recentContactRefs((data ?? []) as MentionRow[]).map(readContact));
  return found.filter((c): c is CrmContact => c !== null);
}

export type ShareAnswer = CrmActionAnswer;
export type { ArtifactShare };

/** Keeps the card as an activity on the contact's timeline. */
export function shareArtifact(contact: ContactRef, share: ArtifactShare): Promise<ShareAnswer> {
  return shareOnTimeline(contactAddress(contact.company, contact.contact), share);
}
