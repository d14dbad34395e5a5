import { useId, useState, type FormEvent } from 'react';
import { ChoiceCards, ConfirmDialog, DangerButton, Field, FormNotice, inputClass, PrimaryButton, SettingsCard } from '../../kit';
import type { BackendClient } from '../../backend/client';
import { displayName } from '../../faces/displayName';
import { failureText } from '../../backend/errors';
import { fill, type Texts } from '../../texts';
import { PersonAvatar } from '../../faces';
import type { Invitation, InvitationsState } from '../Invitations';
import { planLimitText } from '../plans';
import type { Person } from '../../backend/records';
import type { SettingsSpace } from '../SettingsSpace';
import { dayAndMonth, scopeLine } from './scopeSummary';

interface InviteCardProps {
  client: BackendClient;
  texts: Texts;
  space: SettingsSpace;
  invitations: InvitationsState;
  /** The group this card invites to; the whole space when none. */
  group?: { id: string; title: string | null } | null;
  /** Whether people may be removed here: the owner for the space; a group's card always. */
  canRemove: boolean;
  onChange(): Promise<void> | void;
}

const sectionTitle = 'mb-2 text-xs font-semibold uppercase tracking-wide text-ink-faint';
/** A row's danger action, outlined so a list of them does not shout. */
const rowDanger = 'shrink-0 border border-line bg-transparent px-2.5 py-1.5 text-xs text-danger hover:bg-danger-fill hover:opacity-100';

export function InviteCard({ client, texts, space, invitations, group, canRemove, onChange }: InviteCardProps) {
  const family = space.family!;
  const [email, setEmail] = useState('');
  const [whole, setWhole] = useState<'whole' | 'some'>('whole');
  const [ticked, setTicked] = useState<string[]>([]);
  const [sending, setSending] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [listError, setListError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<Person | null>(null);
  const emailId = useId();

  const groups = space.conversations
    .filter((thread) => thread.kind === 'group' && !thread.archived_at)
    .sort((a, b) => (a.title ?? '').localeCompare(b.title ?? ''));
  const lineOf = (isWhole: boolean, groupIds: readonly string[]) => scopeLine(isWhole, family.name, groupIds, space.conversations, space.members, space.agents, texts);
  const wholeChosen = !group && whole === 'whole';
  const summary = `${email.trim() || texts.someone} ${lineOf(wholeChosen, group ? [group.id] : ticked)}`;

  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    setError(null);
    setNotice(null);
    const groupIds = group ? [group.id] : ticked;
    if (!wholeChosen && groupIds.length === 0) {
      setError(texts.inviteNoGroup);
      return;
    }
    setSending(true);
    try {
      const address = email.trim();
      await invitations.invite(address, wholeChosen ? { whole: true } : { whole: false, groupIds });
      setNotice(fill(texts.inviteSent, { email: address }));
      setEmail('');
    } catch (failure) {
      setError(planLimitText(failureText(failure), texts));
    } finally {
      setSending(false);
    }
  };

  const waiting = invitations.invitations.filter((inv) => !group || inv.scope === 'family' || (inv.conversation_ids ?? []).includes(group.id));
  const humanIn = (threadId: string, accountId: string) =>
    space.members.some((m) => m.conversation_id === threadId && m.member_kind === 'human' && m.member_id === accountId);
  const people = space.people.filter((person) => !person.is_owner && (!group || humanIn(group.id, person.account_id)));
  const groupsOf = (accountId: string) => groups.filter((g) => humanIn(g.id, accountId)).map((g) => g.id);

  const remove = async (person: Person) => {
    setListError(null);
    try {
      const query = group
        ? client.from('conversation_members').delete().eq('conversation_id', group.id).eq('member_kind', 'human').eq('member_id', person.account_id)
        : client.from('family_members').delete().eq('family_id', family.id).eq('account_id', person.account_id);
      const { data, error: refused } = await query.select();
      if (refused) throw refused;
      // A removal the back end does not allow deletes no row, without an error.
      if (!data?.length) throw new Error('this person is not a member of the space');
      await onChange();
    } catch (failure) {
      setListError(failureText(failure));
    }
  };

  const where = group ? group.title || texts.group : family.name;
  return (
    <SettingsCard
      title={group ? texts.inviteToGroup : texts.people}
      subtitle={group ? fill(texts.inviteToGroupHint, { group: group.title || texts.group }) : texts.peopleHint}
    >
      <form onSubmit={send} className="flex flex-col gap-3" noValidate={false}>
        <Field label={texts.inviteEmail} htmlFor={emailId}>
          <input
            id={emailId}
            type="email"
            required
            autoComplete="off"
            placeholder={texts.invitePlaceholder}
            className={inputClass}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </Field>
        {group ? null : (
          <>
            <ChoiceCards
              label={texts.invite}
              value={whole}
              onChange={setWhole}
              choices={[
                { value: 'whole', label: texts.inviteWhole, hint: texts.inviteWholeHint },
                { value: 'some', label: texts.inviteSome, hint: texts.inviteSomeHint },
              ]}
            />
            {whole === 'some' ? (
              <fieldset className="flex flex-col gap-1.5 rounded-lg border border-line p-3">
                <legend className="sr-only">{texts.inviteSome}</legend>
                {groups.map((g) => (
                  <label key={g.id} className="flex items-center gap-2 text-sm text-ink">
                    <input
                      type="checkbox"
                      className="size-4 accent-[var(--brand-solid)]"
                      checked={ticked.includes(g.id)}
                      onChange={(e) => setTicked((was) => (e.target.checked ? [...was, g.id] : was.filter((id) => id !== g.id)))}
                    />
                    <span className="truncate">{g.title || texts.group}</span>
                  </label>
                ))}
              </fieldset>
            ) : null}
          </>
        )}
        <p className="text-sm text-ink-soft" data-testid="invite-summary">
          {summary}
        </p>
        <div className="flex items-center justify-between gap-3">
          <FormNotice error={error} notice={notice} />
          <PrimaryButton className="ml-auto" disabled={sending}>
            {texts.inviteSend}
          </PrimaryButton>
        </div>
      </form>

      <div className="mt-5">
        <h3 className={sectionTitle}>{texts.invitationsWaiting}</h3>
        {invitations.failure && !invitations.loaded ? (
          <FormNotice error={failureText(invitations.failure)} />
        ) : waiting.length === 0 ? (
          invitations.loaded ? <p className="text-sm text-ink-faint">{texts.pendingNone}</p> : null
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {waiting.map((inv) => (
              <WaitingRow key={inv.id} texts={texts} invitation={inv} line={lineOf(inv.scope === 'family', inv.conversation_ids ?? [])} onWithdraw={() => invitations.withdraw(inv.id)} onError={setListError} />
            ))}
          </ul>
        )}
      </div>

      <div className="mt-5">
        <h3 className={sectionTitle}>{group ? texts.members : texts.inFamily}</h3>
        {people.length === 0 ? (
          <p className="text-sm text-ink-faint">{texts.membersNone}</p>
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {people.map((person) => {
              const name = displayName(person, texts.someone);
              return (
                <li key={person.account_id} className="flex items-center gap-3 py-2.5">
                  <PersonAvatar person={person} name={name} size={28} />
                  <div className="min-w-0 flex-1">
                    <div className="truncate text-sm text-ink">
                      {name}
                      {person.email && person.email !== name ? <span className="text-ink-faint"> · {person.email}</span> : null}
                    </div>
                    <div className="truncate text-xs text-ink-faint">{lineOf(person.scope === 'family', groupsOf(person.account_id))}</div>
                  </div>
                  {canRemove ? (
                    <DangerButton className={rowDanger} onClick={() => setRemoving(person)}>
                      {group ? texts.removeFromGroup : texts.removeFromFamily}
                    </DangerButton>
                  ) : null}
                </li>
              );
            })}
          </ul>
        )}
        <FormNotice className="mt-2" error={listError} />
      </div>

      {removing ? (
        <ConfirmDialog
          text={fill(texts.removeConfirm, { name: displayName(removing, texts.someone), where })}
          confirmLabel={texts.remove}
          cancelLabel={texts.cancel}
          onClose={() => setRemoving(null)}
          onConfirm={() => remove(removing)}
        />
      ) : null}
    </SettingsCard>
  );
}

function WaitingRow({ texts, invitation, line, onWithdraw, onError }: { texts: Texts; invitation: Invitation; line: string; onWithdraw: () => Promise<void>; onError: (text: string | null) => void }) {
  const expired = Date.parse(invitation.expires_at) < Date.now();
  return (
    <li className="flex items-center gap-3 py-2.5">
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm text-ink">{invitation.email}</div>
        <div className="truncate text-xs text-ink-faint">{line}</div>
        <div className={expired ? 'text-xs text-danger' : 'text-xs text-ink-faint'}>
          {expired ? texts.pendingExpired : fill(texts.pendingUntil, { when: dayAndMonth(invitation.expires_at) })}
        </div>
      </div>
      <DangerButton
        className={rowDanger}
        onClick={() => {
          onError(null);
          onWithdraw().catch((failure: unknown) => onError(failureText(failure)));
        }}
      >
        {texts.withdrawInvitation}
      </DangerButton>
    </li>
  );
}
