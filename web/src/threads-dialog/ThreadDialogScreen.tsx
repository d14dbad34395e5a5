// What each opener of the thread dialog gives it, and what a submit then writes.
import type { ShellNavigation } from '../app/navigation';
import type { Id, Thread, ThreadMember } from '../backend/records';
import { nonOwnerPeople, groupPersonIds } from '../faces/groupPeople';
import { threadPeople } from '../faces/threadPeople';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import type { DraftValues } from './draft';
import { ThreadDialog, type SubmitValues } from './ThreadDialog';
import { threadPatch } from './threadPatch';

/**
 * new: "New thread"; group: "New group"; members: the members (a group's read first);
 * settings: a group's settings straight in the edit view; rename: the same, on the title.
 */
export type ThreadDialogOpening =
  | { kind: 'new' }
  | { kind: 'group' }
  | { kind: 'members' | 'settings' | 'rename'; threadId: Id };

type DialogSpace = Pick<SpaceState, 'agents' | 'conversations' | 'members' | 'people' | 'isOwner' | 'createThread' | 'updateThread' | 'setMembers' | 'setGroupPeople'>;

export interface ThreadDialogScreenProps {
  space: DialogSpace;
  texts: Texts;
  opening: ThreadDialogOpening;
  nav?: Pick<ShellNavigation, 'openThread'>;
  onClose(): void;
}

/** The thread's agents in answering order; one without an order comes last. */
export function threadAgentIds(threadId: Id, members: readonly ThreadMember[]): Id[] {
  return members
    .filter((m) => m.conversation_id === threadId && m.member_kind === 'agent')
    .sort((a, b) => (a.answer_order ?? 99) - (b.answer_order ?? 99))
    .map((m) => m.member_id);
}

const blank: DraftValues = { title: '', purpose: '', face: null, agentIds: [] };

export function ThreadDialogScreen({ space, texts, opening, nav, onClose }: ThreadDialogScreenProps) {
  const common = { agents: space.agents, texts, onClose, threadPeople: [], pickable: null, canEdit: true, readFirst: false };
  if (opening.kind === 'new' || opening.kind === 'group') {
    const asGroup = opening.kind === 'group';
    const create = async (values: SubmitValues) => {
      const id = await space.createThread(values.agentIds, values.title, asGroup, values.face ?? undefined);
      if (!asGroup) nav?.openThread(id);
    };
    return <ThreadDialog {...common} initial={blank} flags={{ edit: false, asGroup, withPurpose: false }} onSubmit={create} />;
  }

  const thread = space.conversations.find((t) => t.id === opening.threadId);
  if (!thread) return null;
  return <ExistingThreadDialog space={space} texts={texts} thread={thread} opening={opening.kind} onClose={onClose} />;
}

function ExistingThreadDialog({ space, texts, thread, opening, onClose }: { space: DialogSpace; texts: Texts; thread: Thread; opening: 'members' | 'settings' | 'rename'; onClose(): void }) {
  const group = thread.kind === 'group';
  const pickable = group && space.isOwner ? nonOwnerPeople(space.people) : null;
  const initial: DraftValues = {
    title: thread.title ?? '',
    purpose: thread.purpose ?? '',
    face: thread.face ?? null,
    agentIds: threadAgentIds(thread.id, space.members),
    ...(group && typeof thread.home === 'boolean' ? { home: thread.home } : {}),
    ...(pickable ? { personIds: groupPersonIds(thread.id, space.members, pickable) } : {}),
  };

  const save = async (values: SubmitValues) => {
    // A direct thread's title is saved too: it is the name its row shows.
    const patch = threadPatch(thread, group ? { title: values.title, purpose: values.purpose, face: values.face, home: values.home } : { title: values.title });
    if (Object.keys(patch).length) await space.updateThread(thread.id, patch);
    await space.setMembers(thread.id, values.agentIds);
    if (pickable) await space.setGroupPeople(thread.id, values.personIds ?? []);
  };

  return (
    <ThreadDialog
      agents={space.agents}
      texts={texts}
      initial={initial}
      flags={{ edit: true, asGroup: false, withPurpose: group }}
      readFirst={group && opening === 'members'}
      canEdit={space.isOwner}
      focusTitle={opening === 'rename'}
      threadPeople={threadPeople(thread.id, space.members, space.people)}
      pickable={pickable}
      onSubmit={save}
      onClose={onClose}
    />
  );
}
