// The messages of one or more tags across the space's threads, or as cards the objects they
// cite with the CRM group linked to the tags: reply into a thread from here, file a cited contact
// in the group, the owner's actions on a single tag, the agents reading it, and its share link.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Check, Eye, EyeOff, Link2, Pencil, Pin, PinOff, Users, X } from 'lucide-react';
import type { TagScreenProps } from '../app/screenProps';
import type { TagItem } from '../app/navigation';
import { usePendingAction } from '../app/PendingAction';
import type { Agent, Id, Message, Tag, TagObject } from '../backend/records';
import { watchConnectivity } from '../connectivity';
import { displayName } from '../faces';
import { ConfirmDialog } from '../kit/ConfirmDialog';
import { UndoLine } from '../kit/form';
import { cn } from '../kit/cn';
import type { BubbleActions } from '../message/MessageBubble';
import { mentionTargets, pillSet, tagsNamed } from '../pills/pills';
import { fill } from '../texts';
import { Composer } from '../composer/Composer';
import { tagCandidates } from '../composer/candidates';
import { newHashtags } from '../composer/tokens';
import { filterAction } from '../tags/filterAction';
import { feedScreen, RenameField } from '../tags/SidebarTags';
import { TAG_LEVELS, tagItem, tagName, type TagLevel } from '../tags/tagItems';
import { shareLink, type TagView } from '../tags/tagLinks';
import { oneTagRow, tagObjects, useSmallTagList } from '../tags/tagReads';
import { activityMark, useTagState, type TagState } from '../tags/TagState';
import { ThreadTagsBar } from '../tags/ThreadTagsBar';
import { appendHashtags, targetThread, writableThreads } from './feedRules';
import { typingInFeed, useFeedJobs } from './feedJobs';
import { FeedFrame, IconButton } from './FeedFrame';
import { useFeed } from './FeedState';
import { MessageFeed } from './MessageFeed';
import { TagReaders, useTagReaders } from './TagReaders';
import { threadTitle } from './threadTitle';
import { backend } from '../backend/client';
import { joinSegment } from '../crm/actions';
import { segmentCard } from '../crm/reads';
import { cardItems, cardsOffered, filingText, groupLabel, linkedObjects, linkedSegments, MEMBERS_STEP, type CardItem, type LinkedGroup } from './cardRules';
import { CardsView } from './CardsView';
import { LinkCard } from '../links/LinkCard';
import { useTagCards } from './TagCardsState';
import { useLinkedGroup } from './useLinkedGroup';
import { ViewSwitch } from './ViewSwitch';

const COPIED_MS = 2000;

const LEVEL_TEXT = { public: 'levelPublic', internal: 'levelInternal', confidential: 'levelConfidential', strictly_confidential: 'levelStrict' } as const;

export function TagFeed(props: TagScreenProps) {
  const { space, texts, nav } = props;
  const tagState = useTagState(space);
  const owned = tagState.owned;
  // A back end without owner-kept tags shows one tag at a time.
  const tags = owned ? props.tags : props.tags.slice(0, 1);
  const single = tags.length === 1 ? tags[0] : null;
  const spaceId = space.family?.id ?? null;
  const activity = activityMark(space);
  const selection = useMemo(() => ({ tagIds: tags.map((t) => t.id), favourites: false }), [tags.map((t) => t.id).join(',')]); // eslint-disable-line react-hooks/exhaustive-deps
  const [feed, state] = useFeed(spaceId, selection, space.me, activity);
  const { online } = watchConnectivity();
  const owner = space.isOwner;
  const tagIds = selection.tagIds;

  // ---- cards: what the messages cite, and the CRM group linked to the tags ----
  const [cards, cardsState] = useTagCards(spaceId, tagIds);
  // The space's tag objects, read again when the feed's tags change (a link may have been made).
  const [objects, setObjects] = useState<{ space: Id; map: Map<Id, TagObject> | null } | null>(null);
  useEffect(() => {
    if (!spaceId) return setObjects(null);
    let live = true;
    void tagObjects(spaceId).then((map) => live && setObjects({ space: spaceId, map }));
    return () => {
      live = false;
    };
  }, [spaceId, tagIds.join(',')]); // eslint-disable-line react-hooks/exhaustive-deps
  const objectsRead = !!spaceId && objects?.space === spaceId;
  const linked = useMemo(() => linkedObjects(tagIds, objectsRead ? objects!.map : null), [tagIds, objects, objectsRead]);
  const [filed, setFiled] = useState(0);
  const group = useLinkedGroup(linkedSegments(linked), filed, segmentCard);
  const items = useMemo(() => cardItems(group.members, cards.cards ?? []), [group.members, cards.cards]);
  const [membersShown, setMembersShown] = useState(MEMBERS_STEP);
  useEffect(() => setMembersShown(MEMBERS_STEP), [linked.join('\n')]);
  const [filing, setFiling] = useState<{ item: CardItem; group: LinkedGroup } | null>(null);
  const [filingStatus, setFilingStatus] = useState<{ text: string; ok: boolean } | null>(null);
  useEffect(() => setFilingStatus(null), [selection]);
  const [readAgain, setReadAgain] = useState<Readonly<Record<string, number>>>({});
  const cardKey = (address: string) => `${address}#${readAgain[address] ?? 0}`;
  const fileContact = async (item: CardItem, into: LinkedGroup) => {
    const answer = await joinSegment(into.address, item.url);
    setFilingStatus({ text: filingText(answer, into, texts), ok: answer === 'done' });
    if (answer !== 'done') return;
    setFiled((n) => n + 1);
    // The group's and the contact's cards read them again (the filing forgot what was read).
    setReadAgain((seen) => ({ ...seen, [into.address]: (seen[into.address] ?? 0) + 1, [item.url]: (seen[item.url] ?? 0) + 1 }));
  };
  const offered = cardsOffered({ switchable: true, available: cards.available, loading: cards.cards === null || !objectsRead || group.pending, items: items.length, linked: linked.length });
  const view: TagView = offered ? props.screen.view ?? 'messages' : 'messages';
  const setView = (next: TagView) => nav.setTagScreen({ ...props.screen, view: next });
  // A feed asked for its cards that turns out to have none shows, and is named by, its messages.
  const settled = cards.cards !== null && objectsRead && !group.pending;
  useEffect(() => {
    if (settled && !offered && props.screen.view === 'cards') setView('messages');
  }, [settled, offered, props.screen.view]); // eslint-disable-line react-hooks/exhaustive-deps
  const ownerActions = owner && owned ? tagState : null;

  // ---- the single tag's row ----
  const [row, setRow] = useState<Tag | null>(null);
  const [rowCount, setRowCount] = useState(0);
  const [renaming, setRenaming] = useState(false);
  const [readersOpen, setReadersOpen] = useState(false);
  const pendingName = useRef<string | null>(null);
  useEffect(() => {
    setRenaming(false);
    setReadersOpen(false);
    pendingName.current = null;
  }, [single?.id]);
  useEffect(() => {
    if (!single) return setRow(null);
    let current = true;
    void oneTagRow(single.id).then((found) => current && setRow(found));
    return () => {
      current = false;
    };
  }, [single?.id, rowCount]); // eslint-disable-line react-hooks/exhaustive-deps
  // A rename shows in the selection once the reread row carries it.
  useEffect(() => {
    if (!row || !single || pendingName.current === null) return;
    const shown = tagName(row);
    if (shown === pendingName.current && shown !== single.name) {
      pendingName.current = null;
      nav.setTagScreen(feedScreen(props.tags.map((t) => (t.id === row.id ? { ...t, name: shown } : t))));
    }
  }, [row]); // eslint-disable-line react-hooks/exhaustive-deps

  const [busy, setBusy] = useState(false);
  const act = (work: (s: TagState) => Promise<unknown>) => {
    if (!ownerActions || busy) return;
    setBusy(true);
    void work(ownerActions).catch((error) => console.error('tag action', error)).finally(() => {
      setBusy(false);
      setRowCount((n) => n + 1);
    });
  };

  // ---- writing ----
  const threads = props.threads;
  const writable = useMemo(() => writableThreads(feed.messages ?? [], threads), [feed.messages, threads]);
  const [chosen, setChosen] = useState<Id | null>(null);
  const [reply, setReply] = useState<Message | null>(null);
  useEffect(() => {
    setChosen(null);
    setReply(null);
  }, [selection]);
  const target = targetThread(writable, reply?.conversation_id ?? null, chosen ?? writable[0]?.id ?? null);
  const jobs = useFeedJobs(useMemo(() => writable.map((t) => t.id), [writable]), activity);
  const typing = useMemo(() => typingInFeed(jobs, feed.messages ?? [], space.agents), [jobs, feed.messages, space.agents]);

  const send = async (text: string): Promise<boolean> => {
    if (!target || !space.me) return false;
    const named = tagsNamed(text, tags.map((t) => ({ id: t.id, name: t.name, slug: t.slug })));
    const body = appendHashtags(text.trim(), tags.filter((t) => !named.includes(t.id)).map((t) => t.name));
    const replyTo = reply && reply.conversation_id === target.id ? reply.id : null;
    const { error } = await backend().from('messages').insert({ conversation_id: target.id, sender_kind: 'human', sender_id: space.me, kind: 'text', body, reply_to: replyTo });
    if (error) {
      console.error('send', error);
      return false;
    }
    setReply(null);
    void state.refresh();
    return true;
  };

  // ---- pills ----
  const pinned = tagState.tags.filter((t) => t.pinned && !tags.some((s) => s.id === t.id)).map(tagItem);
  const pillTags = [...tags, ...pinned];
  const pills = useMemo(
    () => pillSet(mentionTargets(space.agents, space.people.map((p) => ({ account_id: p.account_id, first_name: p.first_name, label: displayName(p, texts.someone) }))),
      pillTags.map((t) => ({ id: t.id, name: t.name, slug: t.slug }))),
    [space.agents, space.people, texts.someone, pillTags.map((t) => `${t.id}:${t.name}`).join(',')], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const tagPillAction = (pill: { id: string; label: string }) => {
    if (tags.some((t) => t.id === pill.id)) return null;
    const tag = pillTags.find((t) => t.id === pill.id) ?? { id: pill.id, name: pill.label, slug: '' };
    return {
      label: filterAction(tag, tags, texts, { several: owned }).title,
      run: (modifier: boolean) => nav.setTagScreen(feedScreen(filterAction(tag, tags, texts, { several: owned, modifier }).selection)),
    };
  };

  const titleOf = (id: Id) => threadTitle(id, space, threads);
  const threadName = (id: Id) => {
    const thread = threads.find((t) => t.id === id) ?? space.conversations.find((t) => t.id === id);
    const name = titleOf(id) ?? '—';
    return thread?.kind === 'public' ? `${texts.website} · ${name}` : name;
  };

  // ---- archive and delete ----
  const archive = usePendingAction<Message>((message) => void state.archive(message.id).catch((error) => console.error('archive message', error)));
  const [confirmDelete, setConfirmDelete] = useState<Message | null>(null);
  const startArchive = (message: Message) => {
    state.drop(message.id);
    archive.start(message);
  };
  const allowed = owner && online;
  const actionsFor = (message: Message, _agent: Agent | null): BubbleActions => ({
    react: (emoji) => void state.react(message.id, emoji).catch((error) => console.error('reaction', error)),
    reply: writable.some((t) => t.id === message.conversation_id) ? () => setReply(message) : undefined,
    forward: () => nav.forward(message, authorOf(message)),
    move: allowed ? () => nav.move(message) : undefined,
    favourite: (on) => on !== props.favourites.has(message.id) && void props.toggleFavourite(message.id).catch((error) => console.error('favourite', error)),
    archive: allowed ? () => startArchive(message) : undefined,
    remove: allowed ? () => setConfirmDelete(message) : undefined,
    openThread: (id) => nav.openThread(id),
    tagAction: tagPillAction,
  });
  const authorOf = (message: Message) => {
    if (message.sender_kind === 'agent') return space.agents.find((a) => a.id === message.sender_id)?.first_name ?? message.sender_name ?? texts.someone;
    if (message.sender_id === space.me) return texts.you;
    return displayName(space.people.find((p) => p.account_id === message.sender_id) ?? null, texts.someone);
  };

  // ---- copy link ----
  const [copied, setCopied] = useState(false);
  const slugKey = tags.map((t) => t.slug).join(',');
  useEffect(() => setCopied(false), [slugKey, view]);
  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(shareLink(tags.map((t) => t.slug), view));
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch (error) {
      console.error('copy tag link', error);
    }
  };

  const related = useSmallTagList('related_tags', owned && single ? single.id : null, activity);
  const readers = useTagReaders(ownerActions && single && row ? single.id : null, space);
  const names = tags.map((t) => t.name).join(' · ');
  const label = single ? single.name : fill(texts.tagFeedAll, { tags: names });
  const hidden = !!row?.hidden;

  const title = single ? (
    renaming ? (
      <RenameField name={single.name} label={texts.rename} className="h-8 w-full max-w-xs rounded-md border border-brand bg-bg px-2 text-sm font-semibold text-ink outline-none"
        onDone={(text) => {
          setRenaming(false);
          if (text === null || text.trim() === single.name) return;
          pendingName.current = text.trim();
          act((s) => s.rename(single.id, text));
        }} />
    ) : (
      <h2 className={cn('truncate font-semibold text-ink', hidden && 'opacity-50')} data-testid="feed-title">
        {single.name}
        {hidden ? <span className="ml-2 text-xs font-normal text-ink-faint">{texts.tagHidden}</span> : null}
      </h2>
    )
  ) : (
    <div>
      <h2 className="sr-only">{fill(texts.tagFeedAll, { tags: names })}</h2>
      <div className="flex flex-wrap gap-1" data-testid="feed-title">
        {tags.map((tag) => (
          <button key={tag.id} type="button" title={fill(texts.tagFeedRemove, { tag: tag.name })} aria-label={fill(texts.tagFeedRemove, { tag: tag.name })}
            onClick={() => nav.setTagScreen(feedScreen(tags.filter((t) => t.id !== tag.id)))}
            className="inline-flex h-7 max-w-[12rem] items-center gap-1 rounded-full border border-brand bg-brand-fill px-2.5 text-xs font-medium text-brand-deep outline-none focus-visible:ring-2 focus-visible:ring-brand">
            <span className="truncate">{tag.name}</span>
            <X aria-hidden className="size-3 shrink-0" />
          </button>
        ))}
      </div>
    </div>
  );

  const ownerBar = ownerActions && single && row && !renaming ? (
    <>
      <IconButton label={`${row.pinned ? texts.unpinTag : texts.pinTag} — ${single.name}`} disabled={busy} onClick={() => act((s) => s.pin(single.id, !row.pinned))}>
        {row.pinned ? <PinOff className="size-4" /> : <Pin className="size-4" />}
      </IconButton>
      <IconButton label={`${texts.rename} — ${single.name}`} disabled={busy} onClick={() => setRenaming(true)}><Pencil className="size-4" /></IconButton>
      <IconButton label={`${hidden ? texts.restoreTag : texts.hideTag} — ${single.name}`} disabled={busy}
        onClick={() => act((s) => (hidden ? s.restore(single.id) : s.hide(single.id)))}>
        {hidden ? <Eye className="size-4" /> : <EyeOff className="size-4" />}
      </IconButton>
      {row.confidentiality ? (
        <select aria-label={texts.tagLevel} title={texts.tagLevel} value={row.confidentiality} disabled={busy}
          onChange={(event) => act((s) => s.setLevel(single.id, event.target.value as TagLevel))}
          className="hidden h-8 rounded-md border border-line bg-paper px-2 text-xs text-ink sm:block">
          {TAG_LEVELS.map((level) => <option key={level} value={level}>{texts[LEVEL_TEXT[level]]}</option>)}
        </select>
      ) : null}
      {readers.reading ? (
        <button type="button" title={`${texts.tagReaders} — ${single.name}`} aria-label={`${texts.tagReaders} — ${single.name}`} aria-pressed={readersOpen} onClick={() => setReadersOpen((o) => !o)}
          className={cn('inline-flex h-8 items-center gap-1 rounded-md px-2 text-xs text-ink-soft hover:bg-track', readersOpen && 'bg-brand-fill text-brand-deep')}>
          <Users className="size-4" />
          <span className="tabular-nums">{readers.reading.length}</span>
        </button>
      ) : null}
    </>
  ) : null;

  return (
    <FeedFrame mark="tag" label={label} title={title} space={space} texts={texts} titleOf={titleOf} openAt={(t, m) => nav.openMessage(t, m)}
      searchLabel={fill(texts.tagFeedSearch, { tag: names })} closeLabel={fill(texts.tagFeedClose, { tag: names })}
      onSearch={() => nav.setTagScreen({ tags, favourites: false, words: true, manage: false })} onClose={props.onClose}
      actions={
        <>
          {ownerBar}
          <IconButton label={copied ? texts.tagFeedLinkCopied : fill(texts.tagFeedCopyLink, { tag: names })} onClick={() => void copyLink()}>
            {copied ? <Check className="size-4 text-brand" /> : <Link2 className="size-4" />}
          </IconButton>
        </>
      }>
      {readersOpen && single && readers.reading ? <TagReaders readers={readers} tag={single} texts={texts} /> : null}
      {owned && single ? (
        <ThreadTagsBar tags={related} selected={tags} label={fill(texts.tagRelated, { tag: single.name })} openTitle={(t) => fill(texts.findAbout, { tag: t.name })}
          onSelect={(s) => nav.setTagScreen(feedScreen(s))} texts={texts} />
      ) : null}
      {linked.length > 0 ? (
        <div className="flex gap-2 overflow-x-auto border-b border-line px-4 py-2 [&>*]:w-72 [&>*]:shrink-0" data-testid="linked-objects">
          {linked.map((address) => <LinkCard key={cardKey(address)} address={address} bare texts={texts} />)}
        </div>
      ) : null}
      {offered && settled ? (
        <div className="flex justify-center border-b border-line px-4 py-2">
          <ViewSwitch label={texts.tagViewLabel} value={view} onChange={setView}
            options={[{ value: 'messages', label: texts.tagViewMessages }, { value: 'cards', label: texts.tagViewCards }]} />
        </div>
      ) : null}
      {view === 'cards' ? (
        <CardsView label={`${texts.tagViewCards} — ${label}`} cards={cards} items={items} group={group} membersShown={membersShown}
          onMoreMembers={() => setMembersShown((n) => n + MEMBERS_STEP)} status={filingStatus} onFile={(item, into) => setFiling({ item, group: into })}
          openAt={(t, m) => nav.openMessage(t, m)} onOlder={() => void cardsState.loadOlder()} cardKey={cardKey} texts={texts} />
      ) : (
        <MessageFeed feed={feed} space={space} texts={texts} pills={pills} favourites={props.favourites} emptyText={texts.searchNone} typing={typing} anchorTagIds={selection.tagIds}
          label={label} threadName={threadName} openAt={(t, m) => nav.openMessage(t, m)} actionsFor={actionsFor} onOlder={() => void state.loadOlder()} />
      )}
      {filing ? (
        <ConfirmDialog text={fill(texts.tagFileConfirm, { group: groupLabel(filing.group, texts) })} confirmLabel={texts.tagFileYes} cancelLabel={texts.cancel}
          tone="primary" onClose={() => setFiling(null)} onConfirm={() => fileContact(filing.item, filing.group)} />
      ) : null}
      {view === 'messages' && archive.pending ? (
        <div className="px-4 pb-2">
          <UndoLine text={texts.messageArchivedLine} undoLabel={texts.undo} onUndo={() => {
            const message = archive.pending;
            archive.undo();
            if (message) state.restore(message);
          }} />
        </div>
      ) : null}
      {view === 'messages' && target ? (
        <FeedComposer tagState={ownerActions} reply={reply} onReplyClear={() => setReply(null)} authorOf={authorOf} writable={writable} target={target.id}
          onChoose={(id) => {
            setChosen(id);
            if (reply && reply.conversation_id !== id) setReply(null);
          }}
          threadName={threadName} online={online} onSend={send} texts={texts} />
      ) : null}
      {confirmDelete ? (
        <ConfirmDialog text={texts.deleteMessageConfirm} confirmLabel={texts.delete} cancelLabel={texts.cancel} onClose={() => setConfirmDelete(null)}
          onConfirm={() => state.remove(confirmDelete.id).catch((error) => console.error('delete message', error))}
          alternative={{ label: texts.archiveInstead, action: () => startArchive(confirmDelete) }} />
      ) : null}
    </FeedFrame>
  );
}

interface FeedComposerProps {
  reply: Message | null;
  onReplyClear(): void;
  authorOf(message: Message): string;
  /** The threads it may write to; none: only the reply's thread (no choice shown). */
  writable: { id: Id }[] | null;
  target: Id;
  onChoose(id: Id): void;
  threadName(id: Id): string;
  online: boolean;
  onSend(text: string): Promise<boolean>;
  /** The owner's tags to name, and the hashtags to make on sending. */
  tagState: TagState | null;
  texts: TagScreenProps['texts'];
}

/** The composer of a feed, with the thread the message goes to. */
export function FeedComposer({ reply, onReplyClear, authorOf, writable, target, onChoose, threadName, online, onSend, tagState, texts }: FeedComposerProps) {
  const tags = useMemo(() => (tagState ? tagCandidates(tagState.tags) : []), [tagState]);
  const onHashtags = tagState
    ? (names: string[]) => {
        void (async () => {
          for (const name of newHashtags(names, tagState.tags)) await tagState.create(name).catch((error) => console.error('hashtag', error));
        })();
      }
    : undefined;
  const to = writable ? (
    <select aria-label={texts.tagFeedToLabel} title={texts.tagFeedToLabel} value={target} onChange={(event) => onChoose(event.target.value)}
      className="h-10 max-w-[12rem] truncate rounded-xl border border-line bg-paper px-3 text-sm text-ink outline-none focus-visible:border-brand">
      {writable.map((t) => <option key={t.id} value={t.id}>{fill(texts.tagFeedTo, { thread: threadName(t.id) })}</option>)}
    </select>
  ) : (
    <span className="truncate text-xs text-ink-soft">{fill(texts.tagFeedTo, { thread: threadName(target) })}</span>
  );
  return (
    <Composer texts={texts} disabled={!online} onSend={onSend}
      reply={reply ? { author: authorOf(reply), text: reply.transcript || reply.body || '', cancel: onReplyClear } : null}
      actions={to} tagCandidates={tags} onHashtags={onHashtags} />
  );
}

export type { TagItem };
