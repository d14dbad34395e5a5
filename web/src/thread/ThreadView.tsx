// The chat area of an open thread: its header, the messages grouped by day and sender, agents at
// work, the composer, and the lines and dialogs around them.
import { Suspense, startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type ReactNode } from 'react';
import { Maximize2, Minimize2, Settings2, Star } from 'lucide-react';
import type { Agent, Id, Message, Person, Reaction } from '../backend/records';
import { cardTitle } from '../cards/cardFacts';
import { watchConnectivity } from '../connectivity';
import { AgentAvatar, GroupAvatar, PersonAvatar, directThreadPerson, displayName, threadPeople } from '../faces';
import { ConfirmDialog } from '../kit/ConfirmDialog';
import { Select } from '../kit/Select';
import { UndoLine } from '../kit/form';
import { cn } from '../kit/cn';
import { MessageBubble, type BubbleActions, type BubbleSeams } from '../message/MessageBubble';
import { artifactViewSeam } from '../artifacts/ArtifactView';
import { MessageAttachment } from '../attachments/AttachmentView';
import { fetchMarkdown } from '../message/RichText';
import { fetchObjectCards } from '../links/LinkCard';
import { CardBox } from '../cards/CardBox';
import { remindOffered } from '../cards/card';
import { ThreadComposer } from '../composer/ThreadComposer';
import { mentionTargets, pillSet } from '../pills/pills';
import type { ThreadViewProps } from '../app/screenProps';
import { fill, joinNames, type Texts } from '../texts';
import { lazyScreen } from '../kit/lazyScreen';
import { agentDirectThread } from './forwardTargets';
import { dayLine, placeMessages } from './grouping';
import { handOverFor, handOverFrom } from './handOver';
import { HandOverLine } from './HandOverLine';
import { TypingBubble } from './TypingBubble';
import { useThreadState } from './useThreadState';
import { WelcomeGreeting } from './WelcomeGreeting';
import { previewHostsOf } from '../links/hosts';
import { linkPreviewsSeam } from '../links/LinkPreviews';
import { SheetLayer, useSheetLayer } from '../sheets/SheetLayer';
import type { DispatchTarget } from './uploads';
import type { TagItem } from '../app/navigation';
import { filterAction } from '../tags/filterAction';
import { tagItem } from '../tags/tagItems';
import { useSmallTagList } from '../tags/tagReads';
import { useTagState } from '../tags/TagState';
import { ThreadTagsBar } from '../tags/ThreadTagsBar';
import type { PillEntry } from '../pills/pills';
import { useThreadStudio } from '../studio/ThreadStudio';

// Forwarding and moving are occasional, and a thread narrowed to its tags shows only when asked
// for: their code is fetched when the window is idle.
const ForwardDialog = lazyScreen(() => import('./ForwardDialog').then((m) => m.ForwardDialog));
const ThreadFeed = lazyScreen(() => import('./ThreadFeed').then((m) => m.ThreadFeed));

const ARCHIVE_UNDO_MS = 5000;
const FOCUS_AGAIN_MS = 700;
const HIGHLIGHT_MS = 2400;
const USUAL = '';
/**
 * A thread opens with its newest messages drawn first; the older ones follow right after, as a
 * transition: drawing them yields to the browser, so they never hold up a frame, a key or a scroll.
 */
const FIRST_DRAWN = 15;
const DRAWN_PER_FRAME = 40;

/** What later views plug in: artifacts, previews. */
export interface ThreadViewSeams {
  bubble?: BubbleSeams;
}

const byName = <T extends { name: string }>(list: T[]) => [...list].sort((a, b) => a.name.localeCompare(b.name));

function Header({ children }: { children: ReactNode }) {
  return <header className="flex h-14 shrink-0 items-center gap-3 border-b border-line bg-paper px-4 py-1.5">{children}</header>;
}

/** The thread inside its sheet layer: pages, media and messages open over it. */
export function ThreadView(props: ThreadViewProps & { seams?: ThreadViewSeams }) {
  const { space, texts, nav } = props;
  const titleOf = useCallback((id: Id) => threadTitle(id, props.threads, space), [props.threads, space]);
  const mentions = useMemo(() => (space.family ? { spaceId: space.family.id, agents: space.agents, titleOf, openAt: (t: Id, m: Id) => nav.openMessage(t, m) } : null),
    [space.family, space.agents, titleOf, nav]);
  return (
    <SheetLayer previewHosts={previewHostsOf(space.family?.settings)} mentions={mentions} texts={texts}>
      <ThreadScreen {...props} />
    </SheetLayer>
  );
}

function threadTitle(id: Id, threads: ThreadViewProps['threads'], space: ThreadViewProps['space']): string {
  const t = threads.find((x) => x.id === id) ?? space.conversations.find((x) => x.id === id);
  if (!t) return '…';
  const person = directThreadPerson(t, space.members, space.people, space.me);
  return (person && displayName(person, '')) || t.title || '…';
}

function ThreadScreen(props: ThreadViewProps & { seams?: ThreadViewSeams }) {
  const { space, texts, nav, thread, seams = {} } = props;
  const sheets = useSheetLayer();
  const me = space.me;
  const focusId = props.focus && props.focus.conversationId === thread.id ? props.focus.messageId : null;
  const [state, data] = useThreadState(thread.id, me, focusId);
  const { online } = watchConnectivity();
  const studio = useThreadStudio({ threadId: thread.id, familyId: space.family?.id ?? null, online, texts });
  const owner = space.isOwner;
  const allowed = owner && online;

  // ---- who is in the thread ----
  const threadAgents = useMemo(() => {
    const rows = space.members.filter((m) => m.conversation_id === thread.id && m.member_kind === 'agent');
    rows.sort((a, b) => (a.answer_order ?? 0) - (b.answer_order ?? 0));
    return rows.map((m) => space.agents.find((a) => a.id === m.member_id)).filter((a): a is Agent => !!a);
  }, [space.members, space.agents, thread.id]);
  const directPerson = directThreadPerson(thread, space.members, space.people, me);
  const withPerson = !!directPerson;
  const people = withPerson ? [] : threadPeople(thread.id, space.members, space.people);
  const personName = useCallback((id: Id | null) => {
    const person = space.people.find((p) => p.account_id === id);
    return displayName(person, texts.someone);
  }, [space.people, texts.someone]);
  const myName = personName(me);

  // A former agent is drawn from the name and picture kept on its messages, made once per name.
  const formerAgents = useMemo(() => new Map<string, Agent>(), [texts, thread.family_id]);
  const agentOf = useCallback((message: Message): { agent: Agent | null; former: boolean } => {
    if (message.sender_kind !== 'agent') return { agent: null, former: false };
    const found = space.agents.find((a) => a.id === message.sender_id);
    if (found) return { agent: found, former: false };
    const name = message.sender_name || texts.someone;
    const key = `${message.sender_id}|${name}|${message.sender_picture_url ?? ''}`;
    let former = formerAgents.get(key);
    if (!former) {
      former = { id: message.sender_id ?? name, family_id: thread.family_id, first_name: name, handle: name.toLowerCase(), role: texts.formerAgent, picture_url: message.sender_picture_url ?? null, active: false };
      formerAgents.set(key, former);
    }
    return { agent: former, former: true };
  }, [space.agents, texts, thread.family_id, formerAgents]);

  const authorOf = useCallback((message: Message, credited = false) => {
    if (message.sender_kind === 'visitor') return texts.visitor;
    if (message.sender_kind === 'agent') return agentOf(message).agent?.first_name ?? texts.someone;
    if (message.sender_id === me) return credited ? myName : texts.you;
    return personName(message.sender_id);
  }, [agentOf, me, myName, personName, texts]);

  // ---- local state ----
  const [reply, setReply] = useState<Message | null>(null);
  const [question, setQuestion] = useState<{ text: string; agents: Agent[]; answer: (send: boolean) => void; handOver: (ids: Id[]) => void } | null>(null);
  const [handOverError, setHandOverError] = useState<string | null>(null);
  const [pendingArchive, setPendingArchive] = useState<Id | null>(null);
  const [confirmDelete, setConfirmDelete] = useState<Message | null>(null);
  const [highlighted, setHighlighted] = useState<Id | null>(null);
  const [unfolded, setUnfolded] = useState<ReadonlySet<Id>>(new Set());
  const [scopeAll, setScopeAll] = useState(false);
  // A back end that cannot give the agent's or person's feed: the switch goes for the view's life.
  const [scopeOff, setScopeOff] = useState(false);
  const [threadTags, setThreadTags] = useState<TagItem[]>([]);
  const [dragging, setDragging] = useState(false);
  const [dialog, setDialog] = useState<{ mode: 'forward' | 'move'; message: Message } | null>(null);
  const [device, setDevice] = useState<string>(thread.runner_id ?? USUAL);
  const [model, setModel] = useState<string>(thread.runtime_id ?? USUAL);

  // The code of the messages' markdown and object cards, fetched while the messages are read.
  useEffect(() => void Promise.all([fetchMarkdown(), fetchObjectCards()]).catch(() => {}), []);

  // Another thread starts clean, with its own device and model.
  useEffect(() => {
    setReply(null);
    setQuestion((open) => {
      open?.answer(false);
      return null;
    });
    setHandOverError(null);
    setUnfolded(new Set());
    setScopeAll(false);
    setThreadTags([]);
    setDevice(thread.runner_id ?? USUAL);
    setModel(thread.runtime_id ?? USUAL);
  }, [thread.id]); // eslint-disable-line react-hooks/exhaustive-deps

  // The sidebar shows the same agents at work.
  const typingKey = data.typingAgentIds.join(',');
  const tellTyping = useRef(props.onTyping);
  tellTyping.current = props.onTyping;
  useEffect(() => {
    tellTyping.current?.(typingKey ? typingKey.split(',') : []);
  }, [typingKey]);
  useEffect(() => () => tellTyping.current?.([]), []);

  // ---- devices and models offered ----
  const pickersShown = thread.kind !== 'public' && !withPerson;
  const runtimeKind = (id: Id | null | undefined) => space.runtimes.find((r) => r.id === id)?.kind;
  const runnersOffered = pickersShown && threadAgents.some((a) => a.runtime_id && runtimeKind(a.runtime_id) !== 'vell_api') ? byName(space.runners) : [];
  const modelsOffered = pickersShown && owner && threadAgents.length > 0 ? byName(space.runtimes.filter((r) => r.active)) : [];
  const target: DispatchTarget | null =
    runnersOffered.length > 1 || modelsOffered.length > 1
      ? {
          runner_id: runnersOffered.some((r) => r.id === device) ? device : null,
          runtime_id: modelsOffered.some((r) => r.id === model) ? model : null,
        }
      : null;

  const chooseDevice = (value: string) => {
    setDevice(value);
    if (owner) void space.updateThread(thread.id, { runner_id: value || null }).catch((error) => console.error('thread device', error));
  };
  const chooseModel = (value: string) => {
    setModel(value);
    if (owner) void space.updateThread(thread.id, { runtime_id: value || null }).catch((error) => console.error('thread model', error));
  };

  const pickers = (
    <>
      {runnersOffered.length > 1 ? (
        <Select label={texts.deviceWhere} value={device} onChange={chooseDevice} className="w-40"
          options={[{ value: USUAL, label: texts.deviceUsual, hint: texts.deviceUsualHint }, ...runnersOffered.map((r) => ({ value: r.id, label: r.name }))]} />
      ) : null}
      {modelsOffered.length > 1 ? (
        <Select label={texts.modelWhich} value={model} onChange={chooseModel} className="w-40"
          options={[{ value: USUAL, label: texts.modelUsual, hint: texts.modelUsualHint }, ...modelsOffered.map((r) => ({ value: r.id, label: r.name }))]} />
      ) : null}
    </>
  );

  // ---- archive with undo ----
  const archiveNow = useRef<{ id: Id; timer: ReturnType<typeof setTimeout> } | null>(null);
  const writeArchive = useCallback(() => {
    const pending = archiveNow.current;
    if (!pending) return;
    clearTimeout(pending.timer);
    archiveNow.current = null;
    setPendingArchive((now) => (now === pending.id ? null : now));
    void state.archive(pending.id).catch((error) => console.error('archive message', error));
  }, [state]);
  const startArchive = useCallback((id: Id) => {
    writeArchive();
    archiveNow.current = { id, timer: setTimeout(writeArchive, ARCHIVE_UNDO_MS) };
    setPendingArchive(id);
  }, [writeArchive]);
  const undoArchive = () => {
    if (archiveNow.current) clearTimeout(archiveNow.current.timer);
    archiveNow.current = null;
    setPendingArchive(null);
  };
  // A pending archive does not outlive its view or its thread: it is written at once.
  useEffect(() => writeArchive, [writeArchive, thread.id]);

  // ---- sending ----
  const handOverTo = async (message: Message | null, agents: Agent[]) => {
    if (!message) return;
    const from = handOverFrom(thread, texts.handOverFrom);
    const failed: string[] = [];
    for (const agent of agents) {
      const direct = agentDirectThread(agent.id, space.conversations, space.members);
      try {
        const copy = await space.forwardMessage(message, myName, from ?? '', direct ? { conversationId: direct } : { agentId: agent.id }, '');
        state.forwarded({ id: copy.id, conversation_id: copy.conversation_id, forwarded_from: copy.forwarded_from ?? message.id });
      } catch (error) {
        console.error('hand over', error);
        failed.push(agent.first_name);
      }
    }
    if (failed.length) setHandOverError(fill(texts.handOverFailed, { names: joinNames(failed, texts.and) }));
  };

  const send = async (text: string): Promise<boolean> => {
    setScopeAll(false);
    setThreadTags([]);
    setHandOverError(null);
    const rule = handOverFor(text, { isOwner: owner, thread, withPerson, threadAgentIds: threadAgents.map((a) => a.id), spaceAgents: space.agents });
    let handed: Agent[] = [];
    if (rule.kind === 'hand') handed = rule.agents;
    if (rule.kind === 'ask') {
      const decided = await new Promise<'invite' | 'forward' | null>((answer) =>
        setQuestion({ text, agents: rule.agents, answer: (go) => answer(go ? 'invite' : null), handOver: () => answer('forward') }),
      );
      setQuestion(null);
      if (!decided) return false;
      if (decided === 'forward') handed = rule.agents;
    }
    try {
      const sent = await state.send(text, reply?.id ?? null, target, handed.map((a) => a.id));
      setReply(null);
      if (handed.length) void handOverTo(sent, handed);
      return true;
    } catch (error) {
      console.error('send', error);
      return false;
    }
  };

  const sendAudio = async (recording: Blob, seconds: number) => {
    if (!space.family) return false;
    try {
      await state.sendAudio(recording, seconds, space.family.id, target);
      return true;
    } catch (error) {
      console.error('send voice', error);
      return false;
    }
  };
  const sendFiles = async (files: File[], caption: string | null) => {
    if (!space.family) return false;
    try {
      await state.sendFiles(files, caption, space.family.id, target);
      return true;
    } catch (error) {
      console.error('send files', error);
      return false;
    }
  };

  const dropFiles = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const files = [...event.dataTransfer.files];
    if (!files.length || !space.family || !online) return;
    void state.sendFiles(files, null, space.family.id, target).catch((error) => console.error('send files', error));
  };

  // ---- the list, kept at the bottom while it grows ----
  const list = useRef<HTMLDivElement>(null);
  const atBottom = useRef(true);
  // Where the list was last put at its bottom by the view itself: the scroll event of that move
  // arrives a frame later, when more may have been drawn below, and must not read as the user's.
  const pinnedAt = useRef<number | null>(null);
  const toBottom = useCallback((box: HTMLElement) => {
    box.scrollTop = box.scrollHeight;
    pinnedAt.current = box.scrollTop;
  }, []);
  const shownMessages = data.messages.filter((m) => m.id !== pendingArchive);
  const allPlaced = useMemo(() => placeMessages(shownMessages), [shownMessages]);
  const [drawn, setDrawn] = useState(FIRST_DRAWN);
  useEffect(() => setDrawn(FIRST_DRAWN), [thread.id]);
  useEffect(() => {
    if (drawn >= allPlaced.length) return;
    const frame = requestAnimationFrame(() => startTransition(() => setDrawn((now) => now + DRAWN_PER_FRAME)));
    return () => cancelAnimationFrame(frame);
  }, [drawn, allPlaced.length]);
  const placed = focusId || drawn >= allPlaced.length ? allPlaced : allPlaced.slice(-drawn);
  const lastSender = shownMessages.at(-1)?.sender_kind === 'agent' ? shownMessages.at(-1)?.sender_id : null;
  const typingBubbles = data.typingAgentIds.filter((id) => id !== lastSender).map((id) => space.agents.find((a) => a.id === id)).filter((a): a is Agent => !!a);

  // The list is drawn again when the thread comes back from a narrowed view: it starts at its bottom.
  const listShown = !(scopeAll || threadTags.length > 0);
  useLayoutEffect(() => {
    if (listShown) atBottom.current = true;
  }, [listShown]);
  useLayoutEffect(() => {
    const box = list.current;
    if (box && atBottom.current && !focusId) toBottom(box);
  }, [shownMessages.length, typingBubbles.length, focusId, data.shown, listShown, toBottom]);
  // Messages grow after they are first laid out (off-screen ones are sized when drawn, sound
  // and pictures arrive): a list read at the bottom stays there.
  const content = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const box = list.current;
    const inner = content.current;
    if (!box || !inner || typeof ResizeObserver === 'undefined') return;
    let height = box.scrollHeight;
    const observer = new ResizeObserver(() => {
      // Only a list that was at the bottom of its former height follows the growth.
      const wasAtBottom = box.scrollTop + box.clientHeight >= height - 48;
      if (atBottom.current && wasAtBottom && !focusId) toBottom(box);
      height = box.scrollHeight;
    });
    observer.observe(inner);
    return () => observer.disconnect();
  }, [focusId, listShown, toBottom]);

  const focusHandled = useRef<Id | null>(null);
  useEffect(() => {
    if (!focusId || focusHandled.current === focusId) return;
    const element = list.current?.querySelector<HTMLElement>(`[data-message-id="${CSS.escape(focusId)}"]`);
    if (!element) return;
    focusHandled.current = focusId;
    const center = () => element.scrollIntoView({ block: 'center' });
    center();
    const again = setTimeout(center, FOCUS_AGAIN_MS);
    setHighlighted(focusId);
    const off = setTimeout(() => setHighlighted((now) => (now === focusId ? null : now)), HIGHLIGHT_MS);
    return () => {
      clearTimeout(again);
      clearTimeout(off);
    };
  }, [focusId, placed]);

  const showMessage = useCallback((id: Id) => {
    list.current?.querySelector(`[data-message-id="${CSS.escape(id)}"]`)?.scrollIntoView({ block: 'center', behavior: 'smooth' });
  }, []);

  // ---- what each bubble is given ----
  // Tag pills: the tags the thread is narrowed to, then the space's pinned tags.
  const tagState = useTagState(space);
  const pillTags = useMemo(() => {
    const pinned = tagState.tags.filter((t) => t.pinned && !threadTags.some((s) => s.id === t.id)).map(tagItem);
    return [...threadTags, ...pinned];
  }, [tagState.tags, threadTags]);
  const pillTagsKey = pillTags.map((t) => `${t.id}:${t.name}:${t.slug}`).join(',');
  const pills = useMemo(() => pillSet(mentionTargets([...threadAgents, ...space.agents.filter((a) => !threadAgents.includes(a))],
    space.people.map((p) => ({ account_id: p.account_id, first_name: p.first_name, label: displayName(p, texts.someone) }))),
  pillTags.map((t) => ({ id: t.id, name: t.name, slug: t.slug }))), [threadAgents, space.agents, space.people, texts.someone, pillTagsKey]); // eslint-disable-line react-hooks/exhaustive-deps
  // A pill narrows this thread as a chip of its bar does; a pill of a tag already chosen is text.
  const liveTags = useRef({ threadTags, pillTags, texts });
  liveTags.current = { threadTags, pillTags, texts };
  const tagPillAction = useCallback((pill: PillEntry) => {
    const { threadTags: chosen, pillTags: known, texts: t } = liveTags.current;
    if (chosen.some((s) => s.id === pill.id)) return null;
    const tag = known.find((k) => k.id === pill.id) ?? { id: pill.id, name: pill.label, slug: '' };
    const options = { several: true, openTitle: fill(t.threadTagOpen, { tag: tag.name }) };
    return {
      label: filterAction(tag, chosen, t, options).title,
      run: (modifier: boolean) => setThreadTags(filterAction(tag, chosen, t, { ...options, modifier }).selection),
    };
  }, []);
  const reactionsOf = useMemo(() => {
    const map = new Map<Id, Reaction[]>();
    for (const r of data.reactions) map.set(r.message_id, [...(map.get(r.message_id) ?? []), r]);
    return map;
  }, [data.reactions]);
  const titleOf = useCallback((id: Id) => threadTitle(id, props.threads, space), [props.threads, space]);
  const byId = useMemo(() => new Map(data.messages.map((m) => [m.id, m])), [data.messages]);

  // Each bubble keeps one set of actions while what it offers stays the same; the actions read
  // the view's latest values when they run, so a new message does not redraw the whole list.
  const live = useRef({ props, state, nav, space, texts, startArchive, byId: new Map<Id, Message>() });
  live.current = { props, state, nav, space, texts, startArchive, byId: new Map(data.messages.map((m) => [m.id, m])) };
  const actionSets = useRef(new Map<string, BubbleActions>());
  const actionsFor = (message: Message): BubbleActions => {
    const { agent } = agentOf(message);
    const mine = message.sender_kind === 'human' && message.sender_id === me;
    const thumbs = (reactionsOf.get(message.id) ?? []).some((r) => r.member_kind === 'human' && (r.emoji === '👍' || r.emoji === '👎'));
    const remindable = allowed && !!space.family && remindOffered(message, thumbs);
    const offers = `${message.id}|${allowed}|${mine}|${owner}|${remindable}|${agent?.id ?? ''}`;
    const kept = actionSets.current.get(offers);
    if (kept) return kept;
    const id = message.id;
    const now = () => live.current.byId.get(id) ?? message;
    const made: BubbleActions = {
      react: (emoji) => void live.current.state.react(id, emoji).catch((error) => console.error('reaction', error)),
      reply: () => setReply(now()),
      forward: () => setDialog({ mode: 'forward', message: now() }),
      move: allowed ? () => setDialog({ mode: 'move', message: now() }) : undefined,
      favourite: (on) => {
        const { props: current } = live.current;
        if (on !== current.favourites.has(id)) void current.toggleFavourite(id).catch((error) => console.error('favourite', error));
      },
      archive: allowed ? () => live.current.startArchive(id) : undefined,
      remove: allowed ? () => setConfirmDelete(now()) : undefined,
      retry: mine ? () => void live.current.state.retry(id).catch((error) => console.error('retry', error)) : undefined,
      errorOf: mine ? () => live.current.state.errorOf(id) : undefined,
      answerAccess: (allow, scope) => void live.current.state.answerAccess(id, allow, scope).catch((error) => console.error('access answer', error)),
      openCard: owner && !mine ? () => (agent ? live.current.nav.openSettings('agents', agent.id) : message.sender_id ? live.current.nav.openSettings('people', message.sender_id) : undefined) : undefined,
      onMention: owner ? (pill) => pill.kind === 'agent' && live.current.nav.openSettings('agents', pill.id) : undefined,
      expand: () => setUnfolded((was) => new Set(was).add(id)),
      fullScreen: sheets ? (title, text, markdown) => sheets.openMessage(title, text, markdown) : undefined,
      tagAction: tagPillAction,
      prompter: studio.offered ? studio.read : undefined,
      showMessage,
      openThread: (threadId) => live.current.nav.openThread(threadId),
      remind: remindable
        ? (when) => {
            const { state: current, space: currentSpace, texts: currentTexts } = live.current;
            if (!currentSpace.family) return;
            const title = cardTitle(now().card)?.trim() || '…';
            return current.remind(now(), when, fill(currentTexts.remindWhat, { title }), currentSpace.family.id).catch((error) => {
              console.error('remind', error);
              throw error;
            });
          }
        : undefined,
    };
    actionSets.current.set(offers, made);
    return made;
  };

  // Per-message inputs that stay the same objects while they do not change.
  const forwardsBy = useMemo(() => {
    const map = new Map<Id, { threadId: Id; title: string }[]>();
    for (const f of data.forwards) map.set(f.forwarded_from, [...(map.get(f.forwarded_from) ?? []), { threadId: f.conversation_id, title: titleOf(f.conversation_id) }]);
    return map;
  }, [data.forwards, titleOf]);
  const repliesBy = useMemo(() => {
    const map = new Map<Id, { message: Message; author: string }>();
    for (const m of data.messages) {
      const replied = m.reply_to ? byId.get(m.reply_to) : undefined;
      if (replied) map.set(m.id, { message: replied, author: authorOf(replied) });
    }
    return map;
  }, [data.messages, byId, authorOf]);
  const peopleBy = useMemo(() => {
    const map = new Map<Id, { id: Id; name: string; picture: null; record?: Person }>();
    for (const p of space.people) map.set(p.account_id, { id: p.account_id, name: displayName(p, texts.someone), picture: null, record: p });
    return map;
  }, [space.people, texts.someone]);
  const personFor = (id: Id | null) => {
    if (!id) return null;
    let found = peopleBy.get(id);
    if (!found) peopleBy.set(id, (found = { id, name: personName(id), picture: null }));
    return found;
  };

  // ---- header ----
  const typingNames = data.typingAgentIds.map((id) => {
    const agent = space.agents.find((a) => a.id === id);
    const name = agent?.first_name ?? texts.someone;
    const activity = data.activities[id];
    return activity ? `${name} ${texts.working} · ${activity}` : `${name} ${texts.typing}`;
  });
  const writers = thread.kind === 'direct'
    ? (() => {
        const ids = [...new Set(data.messages.filter((m) => m.sender_kind === 'agent').map((m) => m.sender_id))];
        const wrote = ids.map((id) => space.agents.find((a) => a.id === id)).filter((a): a is Agent => !!a);
        return wrote.length ? wrote : threadAgents.slice(0, 1);
      })()
    : threadAgents;
  const subtitle = typingNames.length
    ? typingNames.join(' — ')
    : people.length
      ? [people.map((p) => displayName(p, texts.someone)).join(', '), threadAgents.map((a) => a.first_name).join(', ')].filter(Boolean).join(' · ')
      : '';
  const title = directPerson ? displayName(directPerson, texts.someone) : thread.title || texts.group;
  const scopeSubject = withPerson && directPerson ? { kind: 'person' as const, id: directPerson.account_id, name: displayName(directPerson, texts.someone) }
    : thread.kind === 'direct' && threadAgents.length === 1 ? { kind: 'agent' as const, id: threadAgents[0].id, name: threadAgents[0].first_name } : null;
  const scopeShown = !!scopeSubject && !scopeOff;
  const scoped = scopeAll && scopeShown && scopeSubject ? scopeSubject : null;
  const barTags = useSmallTagList('thread_tags', thread.id, thread.last_message_at ?? null);
  const narrowed = !!scoped || threadTags.length > 0;
  const feedSelection = useMemo(() => ({
    tagIds: threadTags.map((t) => t.id), favourites: false,
    conversationId: scoped ? null : thread.id,
    agentId: scoped?.kind === 'agent' ? scoped.id : null,
    personId: scoped?.kind === 'person' ? scoped.id : null,
  }), [threadTags, scoped?.kind, scoped?.id, thread.id]); // eslint-disable-line react-hooks/exhaustive-deps
  const feedEmpty = scoped
    ? fill(threadTags.length ? texts.agentAllTagsNone : texts.agentAllNone, { agent: scoped.name })
    : texts.threadTagsNone;
  const onScopeUnavailable = useCallback(() => {
    setScopeOff(true);
    setScopeAll(false);
  }, []);
  const bubbleSeams = useMemo(() => ({ CardBox, ArtifactView: artifactViewSeam(space.agents), AttachmentView: MessageAttachment, LinkPreviews: linkPreviewsSeam(texts), ...seams.bubble }),
    [seams.bubble, texts, space.agents]);
  const emptyHome = !!thread.home && !thread.last_message_at && data.shown && data.messages.length === 0;
  const now = new Date();

  return (
    <section aria-label={title} data-thread={thread.id} className="relative flex min-h-0 min-w-0 flex-1 flex-col bg-bg"
      onDragEnter={(event) => event.dataTransfer.types.includes('Files') && setDragging(true)}
      onDragOver={(event) => event.dataTransfer.types.includes('Files') && event.preventDefault()}
      onDragLeave={(event) => event.currentTarget === event.target && setDragging(false)}
      onDrop={dropFiles}>
      <Header>
        <button type="button" disabled={withPerson} title={withPerson ? undefined : texts.members}
          onClick={() => nav.openDialog({ kind: 'members', threadId: thread.id })}
          className="flex min-w-0 flex-1 items-center gap-3 rounded-lg text-left outline-none focus-visible:ring-2 focus-visible:ring-brand disabled:cursor-default">
          <span className="flex shrink-0 items-center -space-x-1.5">
            {thread.kind === 'group' ? <GroupAvatar face={thread.face} title={thread.title} size={32} className="mr-2 ring-2 ring-paper" /> : null}
            {directPerson ? <PersonAvatar person={directPerson} name={title} size={32} className="ring-2 ring-paper" /> : null}
            {people.length ? (
              // Faces overlap by little more than their ring, so "OO" and "MM" stay whole under the next face.
              <span className="hidden items-center -space-x-0.5 pr-3 sm:flex">
                {people.slice(0, 4).map((p) => <PersonAvatar key={p.account_id} person={p} name={displayName(p, texts.someone)} size={28} letterShare={0.34} className="ring-2 ring-paper" />)}
              </span>
            ) : null}
            {writers.slice(0, 4).map((a) => <AgentAvatar key={a.id} agent={a} size={28} typing={data.typingAgentIds.includes(a.id)} className="ring-2 ring-paper" />)}
          </span>
          <span className="min-w-0">
            <span className="block truncate font-semibold text-ink">{title}</span>
            {subtitle ? <span className="block truncate text-xs text-ink-soft" data-testid="thread-subtitle">{subtitle}</span> : null}
          </span>
        </button>
        {scopeSubject && scopeShown ? (
          <div role="group" aria-label={fill(texts.agentScope, { agent: scopeSubject.name })} className="hidden shrink-0 rounded-lg border border-line p-0.5 text-xs sm:flex">
            {[false, true].map((all) => (
              <button key={String(all)} type="button" aria-pressed={scopeAll === all} onClick={() => setScopeAll(all)}
                title={all ? fill(texts.agentScopeAllHint, { agent: scopeSubject.name }) : texts.agentScopeThreadHint}
                className={cn('rounded-md px-2 py-1', scopeAll === all ? 'bg-brand-fill text-brand-deep' : 'text-ink-soft hover:bg-track')}>
                {all ? texts.agentScopeAll : texts.agentScopeThread}
              </button>
            ))}
          </div>
        ) : null}
        <div className="flex shrink-0 items-center gap-2 md:hidden">{pickers}</div>
        <div className="flex shrink-0 items-center gap-1">
          {thread.kind === 'group' ? (
            <IconButton label={texts.groupSettings} onClick={() => nav.openDialog({ kind: 'members', threadId: thread.id })}><Settings2 className="size-4" /></IconButton>
          ) : null}
          <IconButton label={props.favouriteThread ? texts.removeFavourite : texts.addFavourite}
            onClick={() => void space.setPinned(thread.id, !props.favouriteThread).catch((error) => console.error('favourite thread', error))}>
            <Star className={cn('size-4', props.favouriteThread && 'fill-current text-brand')} />
          </IconButton>
          <IconButton className="hidden md:inline-flex" label={`${props.fullScreen ? texts.fullScreenOff : texts.fullScreenOn} (${props.fullScreenKeyLabel})`} onClick={nav.toggleFullScreen}>
            {props.fullScreen ? <Minimize2 className="size-4" /> : <Maximize2 className="size-4" />}
          </IconButton>
        </div>
      </Header>

      {studio.panel}
      {studio.prompter}
      <ThreadTagsBar tags={barTags} selected={threadTags} label={texts.threadTags} openTitle={(t) => fill(texts.threadTagOpen, { tag: t.name })}
        onSelect={setThreadTags} onClear={() => setThreadTags([])} texts={texts} />
      {narrowed ? (
        <Suspense fallback={<div className="min-h-0 flex-1" />}>
          <ThreadFeed space={space} texts={texts} nav={nav} thread={thread} threads={props.threads} selection={feedSelection}
            label={title} emptyText={feedEmpty} pills={pills} tagAction={tagPillAction} favourites={props.favourites} toggleFavourite={props.toggleFavourite}
            allowed={allowed} typing={typingBubbles} activity={thread.last_message_at ?? null} authorOf={authorOf} onReply={setReply}
            openAt={(threadId, messageId) => {
              if (threadId === thread.id) {
                setScopeAll(false);
                setThreadTags([]);
              }
              nav.openMessage(threadId, messageId);
            }}
            onUnavailable={scoped ? onScopeUnavailable : () => {}} />
        </Suspense>
      ) : (
        <div ref={list} role="log" aria-label={title} className="min-h-0 flex-1 overflow-y-auto pb-4 [overflow-anchor:none]"
          onScroll={(event) => {
            const box = event.currentTarget;
            if (pinnedAt.current !== null && Math.abs(box.scrollTop - pinnedAt.current) < 1) return;
            pinnedAt.current = null;
            atBottom.current = box.scrollHeight - box.scrollTop - box.clientHeight < 48;
          }}>
          <div ref={content} className="flex min-h-full flex-col justify-end">
          {emptyHome ? (
            <WelcomeGreeting spaceName={space.family?.name || thread.title || ''} picture={space.family?.picture_url ?? null} agents={space.agents}
              isOwner={owner} peopleCount={space.people.length} texts={texts}
              onAddAgent={() => nav.openSettings('agents')} onInvite={() => nav.openSettings('family')} />
          ) : null}
          <Suspense fallback={null}>
          {placed.map(({ message, first, last, newDay }) => {
            const { agent, former } = agentOf(message);
            const mine = message.sender_kind === 'human' && message.sender_id === me;
            const moved = props.showMovedFrom ? data.moves.find((m) => m.message_id === message.id) : undefined;
            const draftFor = (message.card as { for?: unknown } | null)?.for;
            return (
              <div key={message.id}>
                {newDay ? <DayLine text={dayLine(new Date(message.created_at), now)} /> : null}
                <MessageBubble
                  message={message}
                  agent={agent}
                  formerAgent={former}
                  person={message.sender_kind === 'human' && !mine ? personFor(message.sender_id) : null}
                  draftForName={typeof draftFor === 'string' ? personName(draftFor) : null}
                  reactions={reactionsOf.get(message.id) ?? EMPTY}
                  me={me}
                  mine={mine}
                  modelName={message.sender_kind === 'agent' ? space.runtimes.find((r) => r.id === message.runtime_id)?.name ?? null : null}
                  first={first}
                  last={last}
                  highlighted={highlighted === message.id}
                  unfolded={unfolded.has(message.id)}
                  replyTo={repliesBy.get(message.id) ?? null}
                  forwardedTo={forwardsBy.get(message.id) ?? NO_FORWARDS}
                  movedFrom={moved ? titleOf(moved.from_conversation_id) : null}
                  withPerson={withPerson}
                  favourite={props.favourites.has(message.id)}
                  reminder={data.reminders[message.id] ?? null}
                  pills={pills}
                  actions={actionsFor(message)}
                  seams={bubbleSeams}
                  texts={texts}
                />
              </div>
            );
          })}
          {typingBubbles.map((agent) => <TypingBubble key={agent.id} agent={agent} label={texts.typing} />)}
          </Suspense>
          </div>
        </div>
      )}

      {pendingArchive ? (
        <div className="px-4 pb-2"><UndoLine text={texts.messageArchivedLine} undoLabel={texts.undo} onUndo={undoArchive} /></div>
      ) : null}
      {handOverError ? <p role="alert" className="border-t border-line bg-danger-fill px-4 py-2 text-sm text-danger">{handOverError}</p> : null}
      {question ? (
        <HandOverLine names={joinNames(question.agents.map((a) => a.first_name), texts.and)} texts={texts}
          onInvite={() => question.answer(true)} onForward={() => question.handOver(question.agents.map((a) => a.id))} onCancel={() => question.answer(false)} />
      ) : null}
      <ThreadComposer space={space} thread={thread} threadAgents={threadAgents} withPerson={withPerson} me={me} online={online} texts={texts}
        reply={reply ? { message: reply, author: authorOf(reply), cancel: () => setReply(null) } : null}
        lastMessage={data.messages.at(-1) ?? null} seed={props.seed} onSeedUsed={props.onSeedUsed}
        onSend={send} onSendAudio={sendAudio} onSendFiles={sendFiles}
        actions={<div className="hidden items-center gap-2 md:flex">{pickers}</div>} studio={studio.button ? { button: studio.button, recording: studio.recording } : undefined} />

      {dragging ? (
        <div className="pointer-events-none absolute inset-0 z-30 flex items-center justify-center bg-brand-fill backdrop-blur-[1px]">
          <p className="rounded-xl border-2 border-dashed border-brand bg-paper px-6 py-4 text-lg font-semibold text-brand-deep">{texts.dropHere}</p>
        </div>
      ) : null}
      {confirmDelete ? (
        <ConfirmDialog text={texts.deleteMessageConfirm} confirmLabel={texts.delete} cancelLabel={texts.cancel}
          onClose={() => setConfirmDelete(null)}
          onConfirm={() => state.remove(confirmDelete.id).catch((error) => console.error('delete message', error))}
          alternative={{ label: texts.archiveInstead, action: () => startArchive(confirmDelete.id) }} />
      ) : null}
      {dialog ? (
        <Suspense fallback={null}>
          <ForwardDialog space={space} texts={texts} mode={dialog.mode} message={dialog.message} authorName={authorOf(dialog.message, true)}
            onClose={() => setDialog(null)}
            onForwarded={(copy) => state.forwarded({ id: copy.id, conversation_id: copy.conversation_id, forwarded_from: copy.forwarded_from ?? dialog.message.id })}
            onMoved={(to) => to !== thread.id && state.movedAway(dialog.message.id)} />
        </Suspense>
      ) : null}
    </section>
  );
}

const EMPTY: Reaction[] = [];

const NO_FORWARDS: { threadId: Id; title: string }[] = [];

function DayLine({ text }: { text: string }) {
  return (
    <div role="separator" aria-label={text} className="sticky top-0 z-10 my-3 flex justify-center">
      <span className="rounded-full border border-line bg-paper px-3 py-0.5 text-xs font-medium text-ink-soft shadow-sm">{text}</span>
    </div>
  );
}

function IconButton({ label, onClick, children, className }: { label: string; onClick: () => void; children: ReactNode; className?: string }) {
  return (
    <button type="button" title={label} aria-label={label} onClick={onClick}
      className={cn('inline-flex size-8 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand', className)}>
      {children}
    </button>
  );
}

export type { Texts };
