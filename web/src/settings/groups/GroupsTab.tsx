// The Groups tab: the space's groups with their actions, and the archived threads to restore.
import { useId, useState } from 'react';
import { Plus } from 'lucide-react';
import type { Id, Thread } from '../../backend/records';
import { AgentAvatar } from '../../faces/AgentAvatar';
import { GroupAvatar } from '../../faces/GroupAvatar';
import { QuietButton } from '../../kit/buttons';
import { cn } from '../../kit/cn';
import { SettingsCard } from '../../kit/form';
import { Modal } from '../../kit/Modal';
import { Select } from '../../kit/Select';
import { fill } from '../../texts';
import { DeleteThreadDialog } from '../../threads-dialog/DeleteThreadDialog';
import { ThreadDialogScreen, type ThreadDialogOpening } from '../../threads-dialog/ThreadDialogScreen';
import { ClearanceLevels, levelTexts, normalizeLevel, type ClearanceLevel } from '../../wording/levels';
import { useInvitations } from '../Invitations';
import type { PaneProps } from '../SettingsSpace';
import { InviteCard } from '../space/InviteCard';
import { firstAgent, groupLine, lastMessageLine, orderArchived, orderGroups } from './groupRows';

const logged = (label: string) => (error: unknown) => console.error(label, error);
const rowAction = 'px-2.5 py-1.5 text-xs';

export function GroupsTab(props: PaneProps) {
  const { space, texts } = props;
  const [dialog, setDialog] = useState<ThreadDialogOpening | null>(null);
  const [deleting, setDeleting] = useState<Id | null>(null);
  const [inviting, setInviting] = useState<Thread | null>(null);
  const [restoring, setRestoring] = useState<ReadonlySet<Id>>(new Set());
  const groups = orderGroups(space.conversations);
  const archived = orderArchived(space.conversations);

  const restore = (id: Id) => {
    setRestoring((s) => new Set(s).add(id));
    space
      .restoreThread(id)
      .catch(logged('restore thread'))
      .finally(() => setRestoring((s) => new Set([...s].filter((x) => x !== id))));
  };

  return (
    <div className="space-y-4" data-testid="groups-tab">
      <SettingsCard>
        {groups.length === 0 ? (
          <p className="mb-2 text-sm text-ink-soft">{texts.noGroups}</p>
        ) : (
          <ul className="divide-y divide-line border-b border-line">
            {groups.map((group) => (
              <GroupRow key={group.id} {...props} group={group}
                onMembers={() => setDialog({ kind: 'settings', threadId: group.id })}
                onInvite={() => setInviting(group)}
                onDelete={() => setDeleting(group.id)} />
            ))}
          </ul>
        )}
        {/* The last row of the list, as "New agent" and "Invite someone" end theirs. */}
        <button type="button" onClick={() => setDialog({ kind: 'group' })}
          className="-mx-2 mt-2 flex items-center gap-3 rounded-lg px-2 py-2 text-left text-sm font-medium text-ink-soft transition-colors hover:bg-track hover:text-ink">
          <span aria-hidden className="inline-flex size-7 shrink-0 items-center justify-center rounded-full border border-dashed border-ink-faint">
            <Plus className="size-4" />
          </span>
          {texts.newGroup}
        </button>
      </SettingsCard>

      <SettingsCard title={texts.archived} subtitle={texts.archivedHint}>
        {archived.length === 0 ? (
          <p className="text-sm text-ink-soft">{texts.noArchived}</p>
        ) : (
          <ul className="divide-y divide-line" aria-label={texts.archived}>
            {archived.map((thread) => {
              const agent = thread.kind === 'direct' ? firstAgent(thread.id, space.members, space.agents) : null;
              const title = thread.title?.trim() || agent?.first_name || texts.group;
              return (
                <li key={thread.id} data-thread={thread.id} className="flex items-center gap-3 py-2.5">
                  {agent ? <AgentAvatar agent={agent} size={28} /> : <GroupAvatar face={thread.face} title={thread.title} size={28} />}
                  <div className="min-w-0 flex-1">
                    <p className="truncate text-sm font-medium text-ink">{title}</p>
                    <p className="truncate text-xs text-ink-faint">{lastMessageLine(thread, texts)}</p>
                  </div>
                  <QuietButton className={rowAction} disabled={restoring.has(thread.id)} onClick={() => restore(thread.id)}>{texts.restore}</QuietButton>
                </li>
              );
            })}
          </ul>
        )}
      </SettingsCard>

      {dialog ? <ThreadDialogScreen space={space} texts={texts} opening={dialog} onClose={() => setDialog(null)} /> : null}
      {deleting ? (
        <DeleteThreadDialog
          space={space}
          texts={texts}
          threadId={deleting}
          offerArchive
          onArchive={(id) => void space.archiveThread(id).catch(logged('archive thread'))}
          onDeleted={() => setDeleting(null)}
          onClose={() => setDeleting(null)}
        />
      ) : null}
      {inviting ? <InviteDialog {...props} group={inviting} onClose={() => setInviting(null)} /> : null}
    </div>
  );
}

interface GroupRowProps extends PaneProps {
  group: Thread;
  onMembers(): void;
  onInvite(): void;
  onDelete(): void;
}

function GroupRow({ space, texts, group, openThread, onMembers, onInvite, onDelete }: GroupRowProps) {
  const title = group.title?.trim() || texts.group;
  const hasLevel = group.confidentiality !== undefined;
  const setLevel = (level: ClearanceLevel) => void space.updateThread(group.id, { confidentiality: level }).catch(logged('group level'));
  return (
    <li data-thread={group.id} className="flex flex-wrap items-center gap-3 py-3">
      <GroupAvatar face={group.face} title={group.title} size={28} />
      <div className="min-w-0 flex-1 basis-48">
        <p className="truncate text-sm font-medium text-ink">{title}</p>
        <p className="truncate text-xs text-ink-soft">{groupLine(group.id, space.members, space.agents, space.people, texts)}</p>
        <p className="truncate text-xs text-ink-faint">{lastMessageLine(group, texts)}</p>
      </div>
      <div className="flex shrink-0 flex-wrap items-center gap-1.5">
        <QuietButton className={rowAction} title={fill(texts.openThreadWith, { name: title })} onClick={() => openThread(group.id)}>{texts.openGroup}</QuietButton>
        {hasLevel ? (
          <Select
            label={texts.groupLevel}
            compact
            className="w-36"
            value={normalizeLevel(group.confidentiality)}
            options={ClearanceLevels.map((level) => ({ value: level, label: levelTexts(level, texts).label }))}
            onChange={setLevel}
          />
        ) : null}
        <QuietButton className={rowAction} onClick={onMembers}>{texts.members}</QuietButton>
        <QuietButton className={rowAction} title={texts.inviteToGroup} onClick={onInvite}>{texts.invite}</QuietButton>
        <QuietButton className={cn(rowAction, 'text-danger')} onClick={onDelete}>{texts.delete}</QuietButton>
      </div>
    </li>
  );
}

function InviteDialog({ client, texts, space, group, onChange, onClose }: PaneProps & { group: Thread; onClose(): void }) {
  const invitations = useInvitations(client, space.family?.id ?? null, true);
  const headingId = useId();
  return (
    <Modal labelledBy={headingId} name="group-invite" onDismiss={onClose} className="max-w-xl">
      <h2 id={headingId} className="border-b border-line px-6 pb-4 pt-5 text-lg font-semibold text-ink">{texts.inviteToGroup}</h2>
      <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5">
        <InviteCard client={client} texts={texts} space={space} invitations={invitations} group={{ id: group.id, title: group.title }} canRemove onChange={onChange} />
      </div>
      <div className="flex justify-end border-t border-line px-6 py-4">
        <QuietButton onClick={onClose}>{texts.close}</QuietButton>
      </div>
    </Modal>
  );
}
