// The entries of the people roster: the space's people, then the invitations still open.
import { displayName } from './displayName';
import { pageLocale } from '../locale/formatLocale';

export interface RosterPerson {
  account_id: string;
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
  is_owner?: boolean | null;
  scope?: string | null;
}

export interface RosterInvitation {
  id: string;
  email: string;
  scope: string;
  conversation_ids?: readonly string[] | null;
  expires_at: string;
  accepted_at?: string | null;
}

export interface RosterThread {
  id: string;
  kind: string;
  archived_at?: string | null;
}

export interface RosterMember {
  conversation_id: string;
  member_kind: string;
  member_id: string;
}

export type PersonStatus = 'owner' | 'active' | 'invited' | 'expired';
export type PersonReach = 'owner' | 'family' | 'groups';

export interface PersonRow<P extends RosterPerson = RosterPerson, I extends RosterInvitation = RosterInvitation> {
  key: string;
  person: P | null;
  invitation: I | null;
  status: PersonStatus;
  role: PersonReach;
  groupIds: string[];
}

const STATUS_ORDER: readonly PersonStatus[] = ['owner', 'active', 'invited', 'expired'];
const collator = new Intl.Collator(pageLocale(), { numeric: true, sensitivity: 'base' });

export function peopleRows<P extends RosterPerson, I extends RosterInvitation>(
  people: readonly P[],
  invitations: readonly I[],
  threads: readonly RosterThread[],
  members: readonly RosterMember[],
  now: number = Date.now(),
): PersonRow<P, I>[] {
  const groups = threads.filter((thread) => thread.kind === 'group' && !thread.archived_at).map((thread) => thread.id);
  const groupSet = new Set(groups);
  const groupsOf = (accountId: string) =>
    groups.filter((id) => members.some((m) => m.conversation_id === id && m.member_kind === 'human' && m.member_id === accountId));

  const rows: PersonRow<P, I>[] = people.map((person) => ({
    key: person.account_id,
    person,
    invitation: null,
    status: person.is_owner ? 'owner' : 'active',
    role: person.is_owner ? 'owner' : person.scope === 'family' ? 'family' : 'groups',
    groupIds: person.is_owner ? [...groups] : groupsOf(person.account_id),
  }));

  const addresses = new Set(people.map((person) => person.email?.toLowerCase()).filter(Boolean));
  for (const invitation of invitations) {
    if (invitation.accepted_at || addresses.has(invitation.email.toLowerCase())) continue;
    const whole = invitation.scope === 'family';
    rows.push({
      key: `invitation:${invitation.id}`,
      person: null,
      invitation,
      status: Date.parse(invitation.expires_at) < now ? 'expired' : 'invited',
      role: whole ? 'family' : 'groups',
      groupIds: whole ? [...groups] : (invitation.conversation_ids ?? []).filter((id) => groupSet.has(id)),
    });
  }

  const nameOf = (row: PersonRow<P, I>) => (row.person ? displayName(row.person, '') : row.invitation!.email);
  return rows
    .map((row, index) => ({ row, index }))
    .sort((a, b) => STATUS_ORDER.indexOf(a.row.status) - STATUS_ORDER.indexOf(b.row.status) || collator.compare(nameOf(a.row), nameOf(b.row)) || a.index - b.index)
    .map(({ row }) => row);
}
