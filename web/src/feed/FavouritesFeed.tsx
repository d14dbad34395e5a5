// The user's favourite messages across the space; a message taken out of the favourites leaves.
import { Suspense, useEffect, useMemo, useRef, useState } from 'react';
import { lazyScreen } from '../kit/lazyScreen';
import type { TagScreenProps } from '../app/screenProps';
import { backend } from '../backend/client';
import type { Id, Message } from '../backend/records';
import { watchConnectivity } from '../connectivity';
import { displayName } from '../faces';
import type { BubbleActions } from '../message/MessageBubble';
import { mentionTargets, pillSet } from '../pills/pills';
import { fill } from '../texts';
import { activityMark } from '../tags/TagState';
import { FeedComposer } from './TagFeed';
import { FeedFrame } from './FeedFrame';
import { useFeed } from './FeedState';
import { MessageFeed } from './MessageFeed';
import { threadTitle } from './threadTitle';

const SearchScreen = lazyScreen(() => import('../search/SearchScreen').then((m) => m.SearchScreen));
const SELECTION = { tagIds: [], favourites: true };

export function FavouritesFeed(props: TagScreenProps) {
  const { space, texts, nav } = props;
  const [feed, state] = useFeed(space.family?.id ?? null, SELECTION, space.me, activityMark(space));
  const { online } = watchConnectivity();
  const [reply, setReply] = useState<Message | null>(null);
  // A message added to the favourites elsewhere comes in with the newest page.
  const count = useRef(props.favourites.size);
  useEffect(() => {
    if (props.favourites.size > count.current) void state.refresh();
    count.current = props.favourites.size;
  }, [props.favourites, state]);
  const shown = useMemo(() => ({ ...feed, messages: feed.messages && feed.messages.filter((m) => props.favourites.has(m.id)) }), [feed, props.favourites]);
  const pills = useMemo(() => pillSet(mentionTargets(space.agents, space.people.map((p) => ({ account_id: p.account_id, first_name: p.first_name, label: displayName(p, texts.someone) })))),
    [space.agents, space.people, texts.someone]);

  if (!feed.available) return <Suspense fallback={null}><SearchScreen {...props} /></Suspense>;

  const titleOf = (id: Id) => threadTitle(id, space, props.threads);
  const threadName = (id: Id) => titleOf(id) ?? '—';
  const writable = (id: Id) => {
    const thread = space.conversations.find((t) => t.id === id);
    return !!thread && !thread.archived_at && thread.kind !== 'public';
  };
  const authorOf = (message: Message) =>
    message.sender_kind === 'agent' ? space.agents.find((a) => a.id === message.sender_id)?.first_name ?? texts.someone
      : message.sender_id === space.me ? texts.you : displayName(space.people.find((p) => p.account_id === message.sender_id) ?? null, texts.someone);
  const actionsFor = (message: Message): BubbleActions => ({
    react: (emoji) => void state.react(message.id, emoji).catch((error) => console.error('reaction', error)),
    reply: writable(message.conversation_id) ? () => setReply(message) : undefined,
    forward: () => nav.forward(message, authorOf(message)),
    favourite: (on) => on !== props.favourites.has(message.id) && void props.toggleFavourite(message.id).catch((error) => console.error('favourite', error)),
    openThread: (id) => nav.openThread(id),
  });
  const send = async (text: string) => {
    if (!reply || !space.me) return false;
    const { error } = await backend().from('messages').insert({ conversation_id: reply.conversation_id, sender_kind: 'human', sender_id: space.me, kind: 'text', body: text.trim(), reply_to: reply.id });
    if (error) {
      console.error('send', error);
      return false;
    }
    setReply(null);
    void state.refresh();
    return true;
  };

  return (
    <FeedFrame mark="star" label={texts.favouriteMessages} title={<h2 className="truncate font-semibold text-ink" data-testid="feed-title">{texts.favouriteMessages}</h2>}
      space={space} texts={texts} titleOf={titleOf} openAt={(t, m) => nav.openMessage(t, m)}
      searchLabel={fill(texts.tagFeedSearch, { tag: texts.favouriteMessages })} closeLabel={fill(texts.tagFeedClose, { tag: texts.favouriteMessages })}
      onSearch={() => nav.setTagScreen({ tags: [], favourites: true, words: true, manage: false })} onClose={props.onClose}>
      <MessageFeed feed={shown} space={space} texts={texts} pills={pills} favourites={props.favourites} emptyText={texts.favouriteMessagesNone} typing={[]}
        label={texts.favouriteMessages} threadName={threadName} openAt={(t, m) => nav.openMessage(t, m)} actionsFor={actionsFor} onOlder={() => void state.loadOlder()} />
      {reply ? (
        <FeedComposer tagState={null} reply={reply} onReplyClear={() => setReply(null)} authorOf={authorOf} writable={null} target={reply.conversation_id}
          onChoose={() => {}} threadName={threadName} online={online} onSend={send} texts={texts} />
      ) : null}
    </FeedFrame>
  );
}
