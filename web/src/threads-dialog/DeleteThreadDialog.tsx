// Deleting a thread for good, with what goes with it; archiving is offered instead.
import { useEffect, useState } from 'react';
import type { Id } from '../backend/records';
import { backend } from '../backend/client';
import { ConfirmDialog } from '../kit/ConfirmDialog';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import { countText, fill } from '../texts';

interface Footprint {
  messages: number | null;
  attachments: number | null;
}

/** The thread's message and attachment counts; both unknown until (and unless) they are read. */
function useFootprint(threadId: Id): Footprint {
  const [footprint, setFootprint] = useState<Footprint>({ messages: null, attachments: null });
  useEffect(() => {
    let live = true;
    void backend()
      .rpc('conversation_footprint', { p_conversation_id: threadId })
      .then(({ data, error }) => {
        if (error) return console.error('thread footprint', error);
        const row = (Array.isArray(data) ? data[0] : data) as Partial<Footprint> | null;
        if (live && row) setFootprint({ messages: row.messages ?? null, attachments: row.attachments ?? null });
      }, (error: unknown) => console.error('thread footprint', error));
    return () => {
      live = false;
    };
  }, [threadId]);
  return footprint;
}

export interface DeleteThreadDialogProps {
  space: Pick<SpaceState, 'conversations' | 'agents' | 'members' | 'deleteThread'>;
  texts: Texts;
  threadId: Id;
  offerArchive: boolean;
  onArchive(threadId: Id): void;
  onDeleted(threadId: Id): void;
  onClose(): void;
}

export function DeleteThreadDialog({ space, texts, threadId, offerArchive, onArchive, onDeleted, onClose }: DeleteThreadDialogProps) {
  const thread = space.conversations.find((t) => t.id === threadId);
  const footprint = useFootprint(threadId);
  const agentName = space.agents.find((a) => space.members.some((m) => m.conversation_id === threadId && m.member_kind === 'agent' && m.member_id === a.id))?.first_name;
  const title = thread?.title?.trim() || (thread?.kind === 'direct' ? agentName : null) || texts.group;
  const text = fill(texts.deleteConfirm, { title, messages: countText(footprint.messages), attachments: countText(footprint.attachments) });
  return (
    <ConfirmDialog
      text={text}
      confirmLabel={texts.delete}
      cancelLabel={texts.cancel}
      onConfirm={async () => {
        await space.deleteThread(threadId);
        onDeleted(threadId);
      }}
      onError={(error) => console.error('delete thread', error)}
      onClose={onClose}
      alternative={offerArchive && thread && !thread.archived_at ? { label: texts.archiveInstead, action: () => onArchive(threadId) } : undefined}
    />
  );
}
