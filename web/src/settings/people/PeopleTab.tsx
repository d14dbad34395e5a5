import { useState, type ReactNode } from 'react';
import { UserPlus } from 'lucide-react';
import { FormNotice, OpenThreadButton, QuietButton, SettingsCard, Switch } from '../../kit';
import { displayName } from '../../faces/displayName';
import { peopleRows, type PersonRow } from '../../faces/peopleRows';
import { failureText } from '../../backend/errors';
import { fill, type Texts } from '../../texts';
import { GroupAvatar, PersonAvatar } from '../../faces';
import { useInvitations, type Invitation } from '../Invitations';
import { Roster, RosterHeader } from '../Roster';
import type { Person } from '../../backend/records';
import type { PaneProps } from '../SettingsSpace';
import { useSpaceRoles, type SpaceRoles } from '../SpaceRoles';
import { dayAndMonth } from '../space/scopeSummary';

type Row = PersonRow<Person, Invitation>;

/** Where the owner's cards about one person go (what the agents do for them, their clearance). */
export interface PersonCardsProps {
  person: Person;
}

interface PeopleTabProps extends PaneProps {
  /** Cards of the owner for an active person, and below the roster; filled in by their own screens. */
  personCards?: (props: PersonCardsProps) => ReactNode;
  spaceCards?: () => ReactNode;
}

export function selectedRowKey(rows: readonly Row[], focus: string | null, chosen: string | null): string | null {
  for (const key of [chosen, focus]) if (key && rows.some((row) => row.key === key)) return key;
  return (rows.find((row) => row.status !== 'owner') ?? rows[0])?.key ?? null;
}

export function PeopleTab({ client, texts, space, focus, showTab, openThread, personCards, spaceCards }: PeopleTabProps) {
  const family = space.family;
  const invitations = useInvitations(client, family?.id ?? null, true);
  const roles = useSpaceRoles(client, family?.id ?? null, true);
  const rows = peopleRows(space.people, invitations.invitations, space.conversations, space.members);
  const [chosen, setChosen] = useState<string | null>(null);
  const selected = rows.find((row) => row.key === selectedRowKey(rows, focus, chosen)) ?? null;

  const nameOf = (row: Row) => (row.person ? displayName(row.person, texts.someone) : row.invitation!.email);
  const entries = rows.map((row) => ({
    key: row.key,
    face: <PersonAvatar person={row.person} name={nameOf(row)} size={28} />,
    name: row.person && row.person.account_id === space.me ? `${nameOf(row)} (${texts.you})` : nameOf(row),
    faded: row.status === 'expired',
  }));

  return (
    <div className="flex flex-col gap-4">
      <Roster
        label={texts.tabPeople}
        entries={entries}
        selected={selected?.key ?? null}
        onSelect={setChosen}
        last={{ label: texts.inviteSomeone, icon: <UserPlus className="size-3.5" />, action: () => showTab('family') }}
      >
        {selected ? (
          <PersonDetails key={selected.key} texts={texts} row={selected} space={space} roles={roles} showTab={showTab} openThread={openThread} personCards={personCards} />
        ) : null}
      </Roster>
      {space.isOwner && spaceCards ? spaceCards() : null}
    </div>
  );
}

interface DetailsProps {
  texts: Texts;
  row: Row;
  space: PaneProps['space'];
  roles: SpaceRoles;
  showTab: PaneProps['showTab'];
  openThread: PaneProps['openThread'];
  personCards?: PeopleTabProps['personCards'];
}

const ROLE_TEXT = { owner: 'personOwner', family: 'inviteWhole', groups: 'inviteSome' } as const;

function PersonDetails({ texts, row, space, roles, showTab, openThread, personCards }: DetailsProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const person = row.person;
  const name = person ? displayName(person, texts.someone) : row.invitation!.email;
  const email = person?.email ?? row.invitation?.email ?? null;
  const accountId = person?.account_id ?? null;

  const first = [texts[ROLE_TEXT[row.role]], accountId && roles.roles[accountId] === 'admin' ? texts.personAdmin : null, email && email !== name ? email : null]
    .filter(Boolean)
    .join(' · ');
  const second = row.invitation
    ? row.status === 'expired'
      ? texts.pendingExpired
      : fill(texts.pendingUntil, { when: dayAndMonth(row.invitation.expires_at) })
    : row.status !== 'owner' && person?.last_seen_at
      ? fill(texts.personLastSeen, { when: dayAndMonth(person.last_seen_at) })
      : null;

  const run = async (work: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  // Only with someone the user may have a direct thread with (for anyone but the owner, the
  // owner alone): elsewhere the button could only be refused.
  const reachable = !!person && space.openable.some((p) => p.account_id === person.account_id);
  const active = row.status === 'active' && person;
  const actions = reachable ? (
    <OpenThreadButton title={fill(texts.openThreadWith, { name })} disabled={busy} onClick={() => void run(async () => openThread(await space.openPersonThread(person.account_id)))} />
  ) : row.invitation ? (
    <QuietButton onClick={() => showTab('family')}>{texts.manageInvitations}</QuietButton>
  ) : null;

  const state = row.status === 'invited' ? texts.personStateInvited : row.status === 'expired' ? texts.personStateExpired : null;
  const groups = row.groupIds.map((id) => space.conversations.find((thread) => thread.id === id)).filter((thread) => thread !== undefined);
  const everyGroup = row.role === 'owner' || row.role === 'family';

  return (
    <>
      <RosterHeader
        face={<PersonAvatar person={person} name={name} size={64} />}
        name={name}
        state={state}
        lines={[first, second]}
        actions={actions}
      >
        <FormNotice className="mt-3" error={error} />
      </RosterHeader>

      {space.isOwner && roles.supported && active && !person.is_owner ? (
        <SettingsCard title={texts.personRoleTitle}>
          <Switch
            label={texts.personAdminSwitch}
            hint={texts.personAdminHint}
            checked={roles.roles[person.account_id] === 'admin'}
            disabled={busy}
            onChange={(on) => void run(() => roles.setRole(person.account_id, on ? 'admin' : 'member'))}
          />
        </SettingsCard>
      ) : null}

      {space.isOwner && active && !person.is_owner && personCards ? personCards({ person }) : null}

      <SettingsCard title={texts.tabGroups} subtitle={everyGroup ? texts.personEveryGroup : undefined}>
        {groups.length === 0 ? (
          <p className="text-sm text-ink-faint">{texts.personNoGroup}</p>
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {groups.map((thread) => {
              const title = thread.title || texts.group;
              return (
                <li key={thread.id} className="flex items-center gap-3 py-2">
                  <GroupAvatar face={thread.face} title={thread.title} size={28} />
                  <span className="min-w-0 flex-1 truncate text-sm text-ink">{title}</span>
                  {row.invitation ? null : <OpenThreadButton title={fill(texts.openThreadWith, { name: title })} onClick={() => openThread(thread.id)} />}
                </li>
              );
            })}
          </ul>
        )}
      </SettingsCard>
    </>
  );
}
