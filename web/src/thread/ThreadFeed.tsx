// What the thread view shows in place of its messages while it is narrowed: the thread's messages
// carrying some tags, or everything its agent or person wrote across the space.
import { useEffect, useState } from 'react';
import { usePendingAction } from '../app/PendingAction';
import type { ShellNavigation } from '../app/navigation';
import type { Agent, Id, Message, Thread } from '../backend/records';
import { UndoLine } from '../kit/form';
import { ConfirmDialog } from '../kit/ConfirmDialog';
import type { BubbleActions } from '../message/MessageBubble';
import type { PillActions } from '../message/Pill';
import type { PillSet } from '../pills/pills';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import { useFeed } from '../feed/FeedState';
import type { FeedSelection } from '../feed/feedRules';
import { MessageFeed } from '../feed/MessageFeed';
import { threadTitle } from '../feed/threadTitle';

export interface ThreadFeedProps {
  space: SpaceState;
  texts: Texts;
  nav: ShellNavigation;
  thread: Thread;
  threads: Thread[];
  selection: FeedSelection;
  label: string;
  emptyText: string;
  pills: PillSet;
  tagAction: PillActions['tagAction'];
  favourites: ReadonlySet<Id>;
  toggleFavourite(messageId: Id): Promise<void>;
  /** Owner and online: move, archive and delete are offered. */
  allowed: boolean;
  /** The agents at work in the thread. */
  typing: Agent[];
  activity: string | null;
  authorOf(message: Message): string;
  onReply(message: Message): void;
  /** Opening a message of the thread itself shows the whole thread there. */
  openAt(threadId: Id, messageId: Id): void;
  /** This back end cannot give this feed. */
  onUnavailable(): void;
}

export function ThreadFeed(props: ThreadFeedProps) {
  const { space, texts, nav, thread } = props;
  const [feed, state] = useFeed(space.family?.id ?? null, props.selection, space.me, props.activity);
  const unavailable = !feed.available;
  const tell = props.onUnavailable;
  useEffect(() => {
    if (unavailable) tell();
  }, [unavailable, tell]);

  const archive = usePendingAction<Message>((message) => void state.archive(message.id).catch((error) => console.error('archive message', error)));
  const [confirmDelete, setConfirmDelete] = useState<Message | null>(null);
  const startArchive = (message: Message) => {
    state.drop(message.id);
    archive.start(message);
  };
  const actionsFor = (message: Message): BubbleActions => ({
    react: (emoji) => void state.react(message.id, emoji).catch((error) => console.error('reaction', error)),
    // The composer below writes to this thread: only its own messages can be answered there.
    reply: message.conversation_id === thread.id ? () => props.onReply(message) : undefined,
    forward: () => nav.forward(message, props.authorOf(message)),
    move: props.allowed ? () => nav.move(message) : undefined,
    favourite: (on) => on !== props.favourites.has(message.id) && void props.toggleFavourite(message.id).catch((error) => console.error('favourite', error)),
    archive: props.allowed ? () => startArchive(message) : undefined,
    remove: props.allowed ? () => setConfirmDelete(message) : undefined,
    openThread: (id) => nav.openThread(id),
    tagAction: props.tagAction,
  });

  const newest = feed.messages?.at(-1);
  const lastAgent = newest?.sender_kind === 'agent' ? newest.sender_id : null;
  const threadName = (id: Id) => {
    const shown = props.threads.find((t) => t.id === id) ?? space.conversations.find((t) => t.id === id);
    const name = threadTitle(id, space, props.threads) ?? '—';
    return shown?.kind === 'public' ? `${texts.website} · ${name}` : name;
  };

  return (
    <>
      <MessageFeed feed={feed} space={space} texts={texts} pills={props.pills} favourites={props.favourites} emptyText={props.emptyText}
        typing={props.typing.filter((a) => a.id !== lastAgent)} label={props.label} threadName={threadName} openAt={props.openAt}
        actionsFor={actionsFor} onOlder={() => void state.loadOlder()} inThread={!!props.selection.conversationId} anchorTagIds={props.selection.tagIds} />
      {archive.pending ? (
        <div className="px-4 pb-2">
          <UndoLine text={texts.messageArchivedLine} undoLabel={texts.undo} onUndo={() => {
            const message = archive.pending;
            archive.undo();
            if (message) state.restore(message);
          }} />
        </div>
      ) : null}
      {confirmDelete ? (
        <ConfirmDialog text={texts.deleteMessageConfirm} confirmLabel={texts.delete} cancelLabel={texts.cancel} onClose={() => setConfirmDelete(null)}
          onConfirm={() => state.remove(confirmDelete.id).catch((error) => console.error('delete message', error))}
          alternative={{ label: texts.archiveInstead, action: () => startArchive(confirmDelete) }} />
      ) : null}
    </>
  );
}
