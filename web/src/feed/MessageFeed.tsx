// Messages of several threads, oldest at the top: a day line opens each day, an "In {thread}"
// chip each run of one thread, and "Older messages" reads the page before.
import { Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { MessagesSquare } from 'lucide-react';
import type { Agent, Id, Message, Reaction } from '../backend/records';
import { displayName } from '../faces';
import { artifactViewSeam } from '../artifacts/ArtifactView';
import { MessageAttachment } from '../attachments/AttachmentView';
import { fetchObjectCards } from '../links/LinkCard';
import { linkPreviewsSeam } from '../links/LinkPreviews';
import { fetchMarkdown } from '../message/RichText';
import { MessageBubble, type BubbleActions, type BubbleSeams } from '../message/MessageBubble';
import type { PillSet } from '../pills/pills';
import { useSheetLayer } from '../sheets/layerContext';
import type { SpaceState } from '../space/types';
import { fill, type Texts } from '../texts';
import { dayLine, placeMessages } from '../thread/grouping';
import { TypingBubble } from '../thread/TypingBubble';
import type { FeedSnapshot } from './FeedState';

export interface MessageFeedProps {
  feed: FeedSnapshot;
  space: SpaceState;
  texts: Texts;
  pills: PillSet;
  favourites: ReadonlySet<Id>;
  emptyText: string;
  typing: Agent[];
  /** The thread's name for its chip ("—" when unknown). */
  threadName(threadId: Id): string;
  openAt(threadId: Id, messageId: Id): void;
  actionsFor(message: Message, agent: Agent | null): BubbleActions;
  onOlder(): void;
  label: string;
  /** Shown under the list (the archive line). */
  footer?: ReactNode;
  /** Inside one thread: no "In {thread}" chips. */
  inThread?: boolean;
  /** The feed's tags: a folded long message shows the part around their pills. */
  anchorTagIds?: readonly Id[];
}

/** The selector of the pills of these tags; none without tags. */
export function pillAnchor(tagIds: readonly Id[] | undefined): string | undefined {
  if (!tagIds?.length) return undefined;
  return tagIds.map((id) => `[data-pill-kind="tag"][data-pill-id="${CSS.escape(id)}"]`).join(', ');
}

const NO_REACTIONS: Reaction[] = [];

export function MessageFeed(props: MessageFeedProps) {
  const { feed, space, texts } = props;
  const sheets = useSheetLayer();
  const seams = useMemo<BubbleSeams>(() => ({ ArtifactView: artifactViewSeam(space.agents), AttachmentView: MessageAttachment, LinkPreviews: linkPreviewsSeam(texts) }), [space.agents, texts]);
  const list = useRef<HTMLDivElement>(null);
  const atBottom = useRef(true);
  const messages = feed.messages;
  // The code of the messages' markdown and object cards, fetched while the messages are read.
  useEffect(() => void Promise.all([fetchMarkdown(), fetchObjectCards()]).catch(() => {}), []);
  const placed = useMemo(() => placeMessages(messages ?? []), [messages]);
  const reactionsOf = useMemo(() => {
    const map = new Map<Id, Reaction[]>();
    for (const r of feed.reactions) map.set(r.message_id, [...(map.get(r.message_id) ?? []), r]);
    return map;
  }, [feed.reactions]);
  const formers = useRef(new Map<string, Agent>());
  // "Read more" is remembered per message while the feed is shown.
  const [unfolded, setUnfolded] = useState<ReadonlySet<Id>>(new Set());
  const anchor = pillAnchor(props.anchorTagIds);

  // The newest messages are at the bottom: the list starts there and stays there while it grows.
  const newest = messages?.[messages.length - 1]?.id ?? '';
  const content = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const box = list.current;
    if (box && atBottom.current) box.scrollTop = box.scrollHeight;
  }, [newest, messages?.length]);
  // Bubbles take their height as they are drawn (pictures, cards): a list at its bottom stays there.
  useEffect(() => {
    const box = list.current;
    const inner = content.current;
    if (!box || !inner || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (atBottom.current) box.scrollTop = box.scrollHeight;
    });
    observer.observe(inner);
    return () => observer.disconnect();
  }, []);

  const agentOf = (message: Message): { agent: Agent | null; former: boolean } => {
    if (message.sender_kind !== 'agent') return { agent: null, former: false };
    const found = space.agents.find((a) => a.id === message.sender_id);
    if (found) return { agent: found, former: false };
    const name = message.sender_name || texts.someone;
    const key = `${message.sender_id}|${name}`;
    let former = formers.current.get(key);
    if (!former) {
      former = { id: message.sender_id ?? name, family_id: space.family?.id ?? '', first_name: name, handle: name.toLowerCase(), role: texts.formerAgent, picture_url: message.sender_picture_url ?? null, active: false };
      formers.current.set(key, former);
    }
    return { agent: former, former: true };
  };
  const personOf = (id: Id | null) => {
    const person = space.people.find((p) => p.account_id === id);
    return id ? { id, name: displayName(person ?? null, texts.someone), picture: null, record: person } : null;
  };

  const now = new Date();
  let body: ReactNode;
  if (messages === null) body = <p className="p-6 text-center text-sm text-ink-faint">…</p>;
  else if (messages.length === 0) body = <p className="mx-auto max-w-md p-6 text-center text-sm text-ink-soft" data-testid="feed-empty">{props.emptyText}</p>;
  else {
    body = placed.map(({ message, first, last, newDay }, i) => {
      const before = placed[i - 1]?.message;
      const newRun = !props.inThread && (newDay || !before || before.conversation_id !== message.conversation_id);
      const { agent, former } = agentOf(message);
      const mine = message.sender_kind === 'human' && message.sender_id === space.me;
      const name = props.threadName(message.conversation_id);
      return (
        <div key={message.id}>
          {newDay ? <DayLine text={dayLine(new Date(message.created_at), now)} /> : null}
          {newRun ? (
            <div className="mx-4 mb-1 mt-3 flex">
              <button type="button" title={texts.openAt} onClick={() => props.openAt(message.conversation_id, message.id)} data-thread-chip={message.conversation_id}
                className="inline-flex max-w-full items-center gap-1.5 rounded-full border border-line bg-paper px-2.5 py-0.5 text-xs font-medium text-ink-soft outline-none hover:border-brand/50 hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
                <MessagesSquare aria-hidden className="size-3.5 shrink-0" />
                <span className="truncate">{fill(texts.tagFeedIn, { thread: name })}</span>
              </button>
            </div>
          ) : null}
          <MessageBubble message={message} agent={agent} formerAgent={former}
            person={message.sender_kind === 'human' && !mine ? personOf(message.sender_id) : null}
            reactions={reactionsOf.get(message.id) ?? NO_REACTIONS} me={space.me} mine={mine}
            first={first || newRun} last={last || placed[i + 1]?.message.conversation_id !== message.conversation_id}
            favourite={props.favourites.has(message.id)} pills={props.pills} foldAnchor={anchor} unfolded={unfolded.has(message.id)}
            actions={{ expand: () => setUnfolded((was) => new Set(was).add(message.id)), ...props.actionsFor(message, agent), fullScreen: sheets ? sheets.openMessage : undefined }} seams={seams} texts={texts} />
        </div>
      );
    });
  }

  return (
    <div ref={list} role="log" aria-label={props.label} className="min-h-0 flex-1 overflow-y-auto pb-4 [overflow-anchor:none]"
      onScroll={(event) => {
        const box = event.currentTarget;
        atBottom.current = box.scrollHeight - box.scrollTop - box.clientHeight < 48;
      }}>
      <div ref={content} className="flex min-h-full flex-col justify-end">
        {feed.more ? (
          <div className="flex justify-center py-3">
            <button type="button" onClick={props.onOlder} disabled={feed.loading}
              className="rounded-full border border-line bg-paper px-3 py-1 text-xs font-medium text-ink-soft outline-none hover:text-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-60">
              {feed.loading ? '…' : texts.tagFeedOlder}
            </button>
          </div>
        ) : null}
        <Suspense fallback={null}>
          {body}
          {props.typing.map((agent) => <TypingBubble key={agent.id} agent={agent} label={texts.typing} />)}
        </Suspense>
        {props.footer}
      </div>
    </div>
  );
}

function DayLine({ text }: { text: string }) {
  return (
    <div role="separator" aria-label={text} className="sticky top-0 z-10 my-3 flex justify-center">
      <span className="rounded-full border border-line bg-paper px-3 py-0.5 text-xs font-medium text-ink-soft shadow-sm">{text}</span>
    </div>
  );
}
