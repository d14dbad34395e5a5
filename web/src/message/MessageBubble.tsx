// One message of a thread or a feed: its author, its body by kind, reactions, the time and status
// of one's own messages, and the menu of its actions. An action that is not given is not offered.
import { createPortal } from 'react-dom';
import { memo, useCallback, useRef, useState, type ComponentType, type MouseEvent, type ReactNode, type TouchEvent } from 'react';
import { Check, Copy, CornerUpRight, FileText, Forward, Star, ThumbsUp } from 'lucide-react';
import type { Agent, Message, Person, Reaction } from '../backend/records';
import { cardAction, cardTitle, isArtifactCard, replyDraftFor } from '../cards/cardFacts';
import { cn } from '../kit/cn';
import { isEmojiOnly, trailingLink } from '../links/reading';
import type { PillSet } from '../pills/pills';
import { fill, type Texts } from '../texts';
import { AudioPlayer } from './AudioPlayer';
import { AgentAvatar, AIBadge, ModelBadge, PersonAvatar } from '../faces';
import { FoldBox } from './FoldBox';
import { MessageMenu, type MenuEntry } from './MessageMenu';
import type { PillActions } from './Pill';
import { RichText } from './RichText';
import { cardStatus, clockTime, dispatchLine, firstLine, humanThumbs, reactionCounts, readsAsMarkdown, shownText, spokenWords } from './rules';
import { pageLocale } from '../locale/formatLocale';

const LONG_PRESS_MS = 450;
const LONG_PRESS_SLOP_PX = 10;
const COPIED_MS = 1500;

export interface BubbleActions extends PillActions {
  react?: (emoji: string) => void;
  reply?: () => void;
  forward?: () => void;
  move?: () => void;
  prompter?: (text: string) => void;
  fullScreen?: (title: string, text: string, markdown: boolean) => void;
  favourite?: (on: boolean) => void;
  archive?: () => void;
  remove?: () => void;
  retry?: () => void;
  errorOf?: () => Promise<string | null>;
  openCard?: () => void;
  expand?: () => void;
  showMessage?: (messageId: string) => void;
  openThread?: (threadId: string) => void;
  answerAccess?: (allow: boolean, scope: 'once' | 'always') => void;
  /** Puts a card aside until the time given (offered on the cards that allow it). */
  remind?: (time: string) => Promise<void> | void;
}

/** Where later views draw cards, attachments, artifacts and link previews. */
export interface BubbleSeams {
  AttachmentView?: ComponentType<{ message: Message; attachmentId: string; texts: Texts }>;
  CardBox?: ComponentType<{ message: Message; reactions: Reaction[]; reminder: string | null; actions: BubbleActions; texts: Texts }>;
  ArtifactView?: ComponentType<{ message: Message; texts: Texts }>;
  LinkPreviews?: ComponentType<{ message: Message; text: string }>;
}

export interface MessageBubbleProps {
  message: Message;
  agent: Agent | null;
  formerAgent?: boolean;
  /** Another person's message: who wrote it. */
  person?: { id: string; name: string; picture?: string | null; record?: Person } | null;
  draftForName?: string | null;
  reactions: Reaction[];
  me: string | null;
  mine: boolean;
  modelName?: string | null;
  first: boolean;
  last: boolean;
  highlighted?: boolean;
  unfolded?: boolean;
  replyTo?: { message: Message; author: string } | null;
  forwardedTo?: { threadId: string; title: string }[];
  movedFrom?: string | null;
  withPerson?: boolean;
  favourite?: boolean;
  reminder?: string | null;
  pills?: PillSet;
  /** A selector of what a folded body shows first (a feed's tag pills). */
  foldAnchor?: string;
  actions: BubbleActions;
  seams?: BubbleSeams;
  texts: Texts;
}

function authorName(props: MessageBubbleProps): string {
  const { message, texts } = props;
  if (props.mine) return texts.you;
  if (message.sender_kind === 'visitor') return texts.visitor;
  if (message.sender_kind === 'agent') return props.agent?.first_name ?? message.sender_name ?? texts.someone;
  return props.person?.name ?? texts.someone;
}

function DefaultAttachment({ message, texts }: { message: Message; attachmentId: string; texts: Texts }) {
  // The stored name is a random one: the file is named by what its message says.
  return (
    <div className="flex items-center gap-2 rounded-lg border border-line bg-bg px-3 py-2 text-sm text-ink">
      <FileText aria-hidden className="size-4 shrink-0 text-ink-soft" />
      <span className="truncate">{message.kind === 'file' && message.body ? message.body : texts.file}</span>
    </div>
  );
}

function DefaultCardBox({ message, reactions, texts }: { message: Message; reactions: Reaction[]; texts: Texts }) {
  const title = cardTitle(message.card);
  const action = cardAction(message.card);
  const status = cardStatus(message.dispatch_status, humanThumbs(reactions));
  return (
    <div className="mt-2 rounded-lg border border-line bg-bg px-3 py-2 text-sm text-ink">
      {title ? <div className="font-semibold">{title}</div> : null}
      {action ? <div className="text-ink-soft">{action}</div> : null}
      <div className="mt-1 text-xs text-ink-faint" data-testid="card-status">{texts[status]}</div>
    </div>
  );
}

function ArtifactFallback({ message }: { message: Message; texts: Texts }) {
  return <div className="mt-2 rounded-lg border border-line bg-bg px-3 py-2 text-sm font-semibold text-ink">{cardTitle(message.card)}</div>;
}

export const MessageBubble = memo(function MessageBubble(props: MessageBubbleProps) {
  const { message, mine, first, last, texts, actions, reactions, seams = {} } = props;
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [copied, setCopied] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [spokenOpen, setSpokenOpen] = useState(false);
  const press = useRef<{ x: number; y: number; timer: ReturnType<typeof setTimeout>; fired: boolean } | null>(null);
  const errorAsked = useRef(false);

  const text = shownText(message);
  // With previews drawn, a last line that is only a link shows as its card instead.
  const bodyText = seams.LinkPreviews && (message.kind === 'text' || message.kind === 'card') ? trailingLink(text).text : text;
  const markdown = readsAsMarkdown(message, text);
  const emojiOnly = message.kind === 'text' && isEmojiOnly(text);
  const author = authorName(props);
  const light = mine && !emojiOnly;
  const counts = reactionCounts(reactions);
  const given = reactions.filter((r) => r.member_kind === 'human' && r.member_id === props.me).map((r) => r.emoji);
  const status = mine ? dispatchLine(message.dispatch_status, !!props.withPerson) : null;
  const showFooter = last || status !== null || !!props.favourite;
  const attachment = message.attachment_ids?.[0] ?? null;
  const closeMenu = useCallback(() => setMenuAt(null), []);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch (error) {
      console.error('copy', error);
    }
  };

  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    window.getSelection()?.removeAllRanges();
    setMenuAt({ x: event.clientX, y: event.clientY });
  };

  const touchStart = (event: TouchEvent) => {
    const touch = event.touches[0];
    if (!touch) return;
    const start = { x: touch.clientX, y: touch.clientY };
    const timer = setTimeout(() => {
      if (press.current) press.current.fired = true;
      setMenuAt(start);
    }, LONG_PRESS_MS);
    press.current = { ...start, timer, fired: false };
  };
  const touchMove = (event: TouchEvent) => {
    const touch = event.touches[0];
    const held = press.current;
    if (held && touch && Math.hypot(touch.clientX - held.x, touch.clientY - held.y) > LONG_PRESS_SLOP_PX) {
      clearTimeout(held.timer);
      press.current = null;
    }
  };
  const touchEnd = (event: TouchEvent) => {
    const held = press.current;
    press.current = null;
    if (!held) return;
    clearTimeout(held.timer);
    if (held.fired) event.preventDefault();
  };

  const fullScreenTitle = () => {
    const when = new Date(message.created_at);
    const date = new Intl.DateTimeFormat(pageLocale(), { dateStyle: 'medium' }).format(when);
    const time = new Intl.DateTimeFormat(pageLocale(), { timeStyle: 'short' }).format(when);
    return `${author} · ${date} ${time}`;
  };

  const entries: MenuEntry[] = [];
  const add = (key: string, label: string, run: (() => void) | undefined, danger = false) => {
    if (run) entries.push({ key, label, run, danger });
  };
  if (given.length > 0 && actions.react) add('unreact', texts.removeReaction, () => given.forEach((emoji) => actions.react!(emoji)));
  add('reply', texts.reply, actions.reply);
  add('forward', texts.forwardTo, actions.forward);
  add('move', texts.moveTo, actions.move);
  add('copy', texts.copy, () => void copy());
  if (actions.prompter && text.trim()) add('prompter', texts.prompterUse, () => actions.prompter!(text));
  if (actions.fullScreen) add('fullScreen', texts.fullScreen, () => actions.fullScreen!(fullScreenTitle(), text, markdown));
  if (actions.favourite) add('favourite', props.favourite ? texts.removeFavourite : texts.addFavourite, () => actions.favourite!(!props.favourite));
  add('archive', texts.archiveMessage, actions.archive);
  add('delete', texts.deleteMessage, actions.remove, true);

  const foldedText = (shown: string) =>
    shown ? (
      <FoldBox text={shown} unfolded={!!props.unfolded} onUnfold={actions.expand} readMore={texts.readMore} fullScreen={texts.fullScreen} light={light} anchor={props.foldAnchor}
        onFullScreen={actions.fullScreen ? () => actions.fullScreen!(fullScreenTitle(), text, markdown) : undefined}>
        <RichText text={shown} markdown={markdown} light={light} pills={props.pills} onMention={actions.onMention} tagAction={actions.tagAction} />
      </FoldBox>
    ) : null;

  const spoken = spokenWords(message);
  const spokenSection = spoken ? (
    <div className="mt-1 text-sm">
      <button type="button" aria-expanded={spokenOpen} onClick={() => setSpokenOpen((open) => !open)} className={cn('font-medium hover:underline', light ? 'text-brand-on' : 'text-brand')}>
        {texts.spokenWords}
      </button>
      {spokenOpen ? <div className="mt-1 whitespace-pre-wrap">{spoken}</div> : null}
    </div>
  ) : null;

  const Attachment = seams.AttachmentView ?? DefaultAttachment;
  const CardBox = seams.CardBox ?? DefaultCardBox;
  const Artifact = seams.ArtifactView ?? ArtifactFallback;

  let body: ReactNode;
  if ((message.kind === 'image' || message.kind === 'file') && attachment) {
    body = (
      <>
        <Attachment message={message} attachmentId={attachment} texts={texts} />
        {message.kind === 'image' && text ? (
          <div className="mt-1"><RichText text={text} markdown={false} light={light} pills={props.pills} onMention={actions.onMention} tagAction={actions.tagAction} /></div>
        ) : null}
        {spokenSection}
      </>
    );
  } else if (message.kind === 'audio') {
    body = (
      <>
        {attachment ? <AudioPlayer attachmentId={attachment} /> : null}
        {message.transcript ? (
          <div className="mt-1"><RichText text={message.transcript} markdown={false} light={light} pills={props.pills} onMention={actions.onMention} tagAction={actions.tagAction} /></div>
        ) : props.withPerson ? null : (
          <div className="mt-1 text-sm italic opacity-80">{texts.transcribing}</div>
        )}
      </>
    );
  } else if (message.kind === 'card' && isArtifactCard(message.card)) {
    const action = cardAction(message.card);
    const thumbs = humanThumbs(reactions);
    body = (
      <>
        {foldedText(text)}
        <Artifact message={message} texts={texts} />
        {message.sender_kind === 'agent' && action ? (
          <div className={cn('mt-2 rounded-lg border px-3 py-2 text-sm', thumbs.confirmed ? 'border-ok bg-ok-fill' : 'border-line bg-bg text-ink')}>
            <div>{action}</div>
            <div className="mt-1 text-xs text-ink-faint">{texts[cardStatus(message.dispatch_status, thumbs)]}</div>
          </div>
        ) : null}
        {spokenSection}
      </>
    );
  } else if (message.kind === 'card' && replyDraftFor(message.card)) {
    const name = props.draftForName ?? texts.someone;
    body = (
      <>
        {foldedText(text)}
        <div className="mt-2 rounded-lg border border-line bg-bg px-3 py-2 text-sm text-ink">
          <div className="font-semibold">{fill(texts.replyDraftFor, { name })}</div>
          <div className="text-ink-soft">{fill(texts.replyDraftCardHint, { name })}</div>
        </div>
      </>
    );
  } else if (message.kind === 'card') {
    body = (
      <>
        {foldedText(bodyText)}
        <CardBox message={message} reactions={reactions} reminder={props.reminder ?? null} actions={actions} texts={texts} />
      </>
    );
  } else {
    body = (
      <>
        {foldedText(bodyText)}
        {attachment ? <div className="mt-1"><Attachment message={message} attachmentId={attachment} texts={texts} /></div> : null}
      </>
    );
  }

  const avatarName = message.sender_kind === 'agent' ? (props.agent?.first_name ?? message.sender_name ?? texts.someone) : author;
  const avatar =
    message.sender_kind === 'agent' ? (
      <AgentAvatar size={28} agent={props.agent ?? { first_name: avatarName, handle: message.sender_id ?? avatarName, role: null, picture_url: message.sender_picture_url }} />
    ) : (
      <PersonAvatar size={28} name={author} person={props.person ? (props.person.record ?? { account_id: props.person.id, first_name: props.person.name, picture_url: props.person.picture }) : null} />
    );

  return (
    <div data-message-id={message.id} className={cn('group/message flex gap-2 px-4 [contain-intrinsic-size:auto_64px] [content-visibility:auto]', mine ? 'flex-row-reverse' : 'flex-row', first ? 'mt-3' : 'mt-0.5', !showFooter && (counts.length > 0 || !mine) && 'pb-1', counts.length > 0 && !showFooter && 'pb-4')}>
      {mine ? null : (
        <div className="w-7 shrink-0 self-end">
          {first ? (actions.openCard ? (
            <button type="button" onClick={actions.openCard} title={fill(texts.openCardOf, { name: avatarName })} aria-label={fill(texts.openCardOf, { name: avatarName })} className="rounded-full">
              {avatar}
            </button>
          ) : avatar) : null}
        </div>
      )}
      <div className={cn('flex min-w-0 max-w-[min(42rem,82%)] flex-col', mine ? 'items-end' : 'items-start')}>
        {first && !mine ? (
          <div className="mb-0.5 flex max-w-full items-center gap-1.5 px-1 text-xs text-ink-soft">
            <span className="truncate font-semibold text-ink">{author}</span>
            {message.sender_kind === 'agent' ? (
              <>
                <AIBadge label={texts.ai} title={texts.aiAgent} />
                {props.modelName ? <ModelBadge name={props.modelName} /> : null}
                {props.formerAgent ? <span>· {texts.formerAgent}</span> : null}
              </>
            ) : null}
          </div>
        ) : null}
        <div className="relative max-w-full">
          <div
            role="article"
            aria-label={author}
            tabIndex={0}
            onContextMenu={openMenu}
            onKeyDown={(event) => {
              // The keyboard's menu key (or Shift+F10) opens the same menu, at the bubble.
              if (event.key !== 'ContextMenu' && !(event.shiftKey && event.key === 'F10')) return;
              event.preventDefault();
              const rect = event.currentTarget.getBoundingClientRect();
              setMenuAt({ x: rect.left + 16, y: rect.top + 16 });
            }}
            onDoubleClick={openMenu}
            onMouseDown={(event) => event.detail > 1 && event.preventDefault()}
            onTouchStart={touchStart}
            onTouchMove={touchMove}
            onTouchEnd={touchEnd}
            className={cn(
              'max-w-full font-msg outline-none focus-visible:ring-2 focus-visible:ring-brand text-[length:var(--msg-size)] leading-[var(--msg-leading)] tracking-[var(--msg-tracking)] transition-shadow',
              emojiOnly ? 'px-1' : 'rounded-2xl px-3.5 py-2',
              !emojiOnly && (mine ? 'rounded-br-md bg-brand-solid text-brand-on' : 'rounded-bl-md border border-line bg-paper text-ink'),
              props.highlighted && 'ring-2 ring-brand ring-offset-2 ring-offset-bg',
            )}
          >
            {message.forwarded_from ? (
              <div className={cn('mb-1 flex items-center gap-1 text-xs', light ? 'text-brand-on/75' : 'text-ink-faint')}>
                <Forward aria-hidden className="size-3" /> {texts.forwarded}
              </div>
            ) : null}
            {props.replyTo ? (
              <button type="button" onClick={() => actions.showMessage?.(props.replyTo!.message.id)}
                className={cn('mb-1.5 block w-full border-l-2 pl-2 text-left text-sm', light ? 'border-white/50 text-brand-on/85' : 'border-brand text-ink-soft')}>
                <span className="font-semibold">{props.replyTo.author}</span>{' '}
                <span className="line-clamp-1">{firstLine(shownText(props.replyTo.message))}</span>
              </button>
            ) : null}
            {body}
          </div>
          {counts.length > 0 ? (
            <button type="button" onClick={(event) => setMenuAt({ x: event.clientX, y: event.clientY })} data-testid="reactions"
              className={cn('absolute -bottom-3 flex items-center gap-1 rounded-full border border-line bg-paper px-1.5 py-0.5 text-xs text-ink shadow-sm', mine ? 'right-2' : 'left-2')}>
              {counts.map(({ emoji, count }) => (
                <span key={emoji}>{emoji}{count > 1 ? <span className="ml-0.5 text-ink-soft">{count}</span> : null}</span>
              ))}
            </button>
          ) : !mine && actions.react ? (
            <button type="button" aria-label="👍" onClick={() => actions.react!('👍')}
              className="absolute -right-9 bottom-0 hidden size-7 items-center justify-center rounded-full border border-line bg-paper text-ink-soft shadow-sm hover:text-brand focus-visible:flex group-hover/message:flex">
              <ThumbsUp aria-hidden className="size-3.5" />
            </button>
          ) : null}
        </div>
        {seams.LinkPreviews && (message.kind === 'text' || message.kind === 'card') ? <seams.LinkPreviews message={message} text={text} /> : null}
        {props.forwardedTo?.map((copy) => (
          <button key={copy.threadId} type="button" onClick={() => actions.openThread?.(copy.threadId)}
            className="mt-1 flex items-center gap-1 px-1 text-xs text-ink-faint hover:text-ink hover:underline">
            <CornerUpRight aria-hidden className="size-3" /> {fill(texts.forwardedTo, { name: copy.title })}
          </button>
        ))}
        {props.movedFrom ? <div className="mt-1 px-1 text-xs text-ink-faint">{fill(texts.movedFrom, { name: props.movedFrom })}</div> : null}
        {showFooter ? (
          <div className={cn('mt-1 flex items-center gap-2 px-1 text-[0.7rem] text-ink-faint', counts.length > 0 && 'mt-4')}>
            <time dateTime={message.created_at}>{clockTime(message.created_at)}</time>
            {props.favourite && actions.favourite ? (
              <button type="button" title={texts.removeFavourite} aria-label={texts.removeFavourite} onClick={() => actions.favourite!(false)}>
                <Star aria-hidden className="size-3 fill-current text-brand" />
              </button>
            ) : null}
            {!mine && text.trim() ? (
              <button type="button" title={texts.copy} aria-label={texts.copy} onClick={() => void copy()} className="hover:text-ink">
                {copied ? <Check aria-hidden className="size-3 text-ok" /> : <Copy aria-hidden className="size-3" />}
              </button>
            ) : null}
            {status ? (
              <span data-testid="dispatch-status" title={status === 'error' ? (errorText ?? undefined) : undefined}
                className={cn(status === 'error' && 'text-danger')}
                onMouseEnter={() => {
                  if (status !== 'error' || errorAsked.current || !actions.errorOf) return;
                  errorAsked.current = true;
                  actions.errorOf().then(setErrorText, (error) => console.error('job error', error));
                }}>
                {texts[status]}
              </span>
            ) : null}
            {status === 'error' && actions.retry ? (
              <button type="button" onClick={actions.retry} className="font-medium text-brand hover:underline">{texts.retry}</button>
            ) : null}
          </div>
        ) : null}
      </div>
      {menuAt
        ? createPortal(
            <MessageMenu at={menuAt} label={author} onClose={closeMenu} entries={entries}
              reactions={actions.react ? { given, toggle: actions.react } : null} />,
            document.body,
          )
        : null}
    </div>
  );
});
