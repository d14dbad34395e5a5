// The signed-in window: the sidebar column and one main pane, with the dialogs on top. It owns
// the window's navigation and connects the space data to the screens.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Session } from '@supabase/supabase-js';
import { ArrowLeft, LogOut, Settings } from 'lucide-react';
import type { BackendClient } from '../backend/client';
import type { Agent, Id, Message, Person, Thread } from '../backend/records';
import { agentByHandle, parseNewThreadLink, useDeepLinks } from '../bridge/deepLinks';
import { settingsTabOfMenu, onMenu } from '../bridge/menus';
import { currentPlatform, isDesktop } from '../bridge/platform';
import { onPushClicked, openAppWindow, reportWindowThread, showBadge, threadFromWindowUrl } from '../bridge/windows';
import { AgentNotifier, type NotifierWorld } from '../bridge/notifications';
import { PageWindowOpener } from '../bridge/pageWindows';
import { applyAccountStyle } from '../display/style';
import { directThreadPerson } from '../faces/threadPeople';
import { cn } from '../kit/cn';
import { ContextMenu, type MenuItem } from '../menu/ContextMenu';
import type { Point } from '../menu/placement';
import { useDeviceRegistration } from '../space/deviceRegistration';
import { orderThreads, ownRowsOf } from '../space/threadOrder';
import { useSpaceState } from '../space/useSpaceState';
import { Sidebar } from '../sidebar/Sidebar';
import { SpaceHeader } from '../sidebar/SpaceHeader';
import { spaceMenuItems } from '../sidebar/spaceMenu';
import { useSidebarControls } from '../sidebar/sidebarState';
import { fill, type Texts } from '../texts';
import { useFavouriteMessages } from './favouriteMessages';
import type { FocusMessage, ShellNavigation, TagScreen, ThreadDialogRequest, View } from './navigation';
import { usePendingAction } from './PendingAction';
import { FIRST_SETTINGS_TAB, routePath, routeTab } from './routes';
import { prefetchWhenIdle } from './prefetch';
import { ScreenBoundary } from './ScreenBoundary';
import type { ScreenBase } from './screenProps';
import * as Screens from './screens';
import { badgeCount, firstThread } from './shellRules';
import { fullScreenKeyLabel } from './shortcuts';
import { agentMenuItems, threadMenuItems } from './threadMenus';
import { useNarrow } from './useNarrow';
import { useNoPageContextMenu, useShellKeys } from './useShellKeys';
import { StudioProvider } from '../studio/StudioContext';
import { ArchivedThreadNotice } from '../archived-threads/ArchivedThreadNotice';
import { archivedNavigation, archivedTitle, memberAgentThread, reachableAgents } from '../archived-threads/archivedThreads';

const logged = (label: string) => (error: unknown) => console.error(label, error);

/** The settings route of the page path, in browsers only. */
function initialRoute(): string | null {
  return isDesktop() ? null : routeTab(window.location.pathname);
}

/** In browsers, the page path follows the settings tab; the query and fragment stay. */
function replacePath(path: string): void {
  if (isDesktop() || window.location.pathname === path) return;
  window.history.replaceState(window.history.state, '', `${path}${window.location.search}${window.location.hash}`);
}

export interface SpaceShellProps {
  session: Session;
  client: BackendClient;
  texts: Texts;
  lead: boolean;
}

export function SpaceShell({ session, client, texts, lead }: SpaceShellProps) {
  const userId = session.user.id;
  const account = session.user.email || session.user.phone || '';
  const space = useSpaceState(userId);
  const controls = useSidebarControls(userId);
  const favourites = useFavouriteMessages(client, userId);
  const narrow = useNarrow();
  useDeviceRegistration(client, userId, lead);
  useNoPageContextMenu();

  const [thread, setThread] = useState<Id | null>(() => threadFromWindowUrl());
  const [view, setView] = useState<View>(() => (initialRoute() !== null ? 'settings' : 'chat'));
  const [settingsTab, setSettingsTab] = useState<string | null>(() => initialRoute());
  // Each opening from outside (menu, button, link) builds the settings afresh on its tab and
  // focus; the screen's own tab changes only update the route.
  const [settingsOpened, setSettingsOpened] = useState(0);
  const [settingsFocus, setSettingsFocus] = useState<string | null>(null);
  const [tagScreen, setTagScreenState] = useState<TagScreen | null>(null);
  const [focus, setFocus] = useState<FocusMessage | null>(null);
  const [dialog, setDialog] = useState<ThreadDialogRequest | null>(null);
  const [forwarding, setForwarding] = useState<{ mode: 'forward' | 'move'; message: Message; authorName: string } | null>(null);
  const [spaceMenuAt, setSpaceMenuAt] = useState<Point | null>(null);
  const [newSpaceOpen, setNewSpaceOpen] = useState(false);
  const [seed, setSeed] = useState<{ conversationId: Id; text: string } | null>(null);
  const [back, setBack] = useState(false);
  const [showMovedFrom, setShowMovedFrom] = useState(true);
  const [rowMenu, setRowMenu] = useState<{ at: Point; items: MenuItem[] } | null>(null);
  const [typing, setTyping] = useState<ReadonlySet<Id>>(new Set());
  const firstTriedFor = useRef<Id | null>(null);
  const shownFamily = useRef<Id | null>(null);

  const archive = usePendingAction<Id>((id) => void space.archiveThread(id).catch(logged('archive thread')));
  const threads = useMemo(
    () => space.conversations.filter((t) => !t.archived_at && t.id !== archive.pending),
    [space.conversations, archive.pending],
  );
  const ordered = useMemo(() => orderThreads(threads, space.members, space.me), [threads, space.members, space.me]);
  const shownThread = threads.find((t) => t.id === thread) ?? null;
  const archivedThread = shownThread ? null : archivedNavigation(space.conversations, thread, archive.pending);
  const agentsReached = useMemo(() => reachableAgents(space.conversations, space.members, space.isOwner), [space.conversations, space.members, space.isOwner]);
  const familyId = space.family?.id ?? null;
  const ownRows = useMemo(() => ownRowsOf(space.members, space.me), [space.members, space.me]);
  const fullScreen = controls.fullScreen && view === 'chat' && !tagScreen && !!shownThread;

  // Navigation
  const openThread = useCallback((id: Id) => {
    setThread(id);
    setTagScreenState(null);
    setFocus(null);
  }, []);
  const openInChat = useCallback(
    (id: Id) => {
      setView('chat');
      openThread(id);
    },
    [openThread],
  );
  const openSettings = useCallback((tab?: string | null, target?: string | null) => {
    setSettingsOpened((n) => n + 1);
    setView('settings');
    setSettingsTab(tab || null);
    setSettingsFocus(target ?? null);
  }, []);
  const closeSettings = useCallback(() => {
    setView('chat');
    setSettingsTab(null);
    setSettingsFocus(null);
  }, []);
  const nav: ShellNavigation = useMemo(
    () => ({
      openThread: (id) => openInChat(id),
      openMessage: (conversationId, messageId) => {
        setTagScreenState(null);
        setFocus({ conversationId, messageId });
        setThread(conversationId);
        setView('chat');
      },
      closeThread: () => setThread(null),
      openSettings,
      closeSettings,
      setTagScreen: (screen) => {
        setTagScreenState(screen);
        if (screen) setView('chat');
      },
      openDialog: setDialog,
      closeDialog: () => setDialog(null),
      forward: (message, authorName) => setForwarding({ mode: 'forward', message, authorName }),
      move: (message) => setForwarding({ mode: 'move', message, authorName: '' }),
      toggleFullScreen: () => controls.setFullScreen(!controls.fullScreen),
      openNewSpace: () => setNewSpaceOpen(true),
    }),
    [openInChat, openSettings, closeSettings, controls],
  );

  // The shown space changing to another one starts the window afresh.
  useEffect(() => {
    if (shownFamily.current && familyId && shownFamily.current !== familyId) {
      setThread(null);
      setTagScreenState(null);
      setFocus(null);
      firstTriedFor.current = null;
    }
    if (familyId) shownFamily.current = familyId;
  }, [familyId]);

  // Once the space has drawn, the code of the screens it does not show yet is fetched when idle.
  useEffect(() => {
    if (!space.loading) prefetchWhenIdle();
  }, [space.loading]);

  // The first thread, by itself, once per space. It goes behind whatever the user opened while
  // the space was loading (the search, a feed), which stays in front.
  useEffect(() => {
    if (!familyId || firstTriedFor.current === familyId) return;
    const pick = firstThread({ loaded: !space.loading, signedIn: true, ordered, current: thread, narrow });
    if (pick === undefined) return;
    firstTriedFor.current = familyId;
    if (pick) setThread(pick);
  }, [familyId, space.loading, ordered, thread, narrow]);

  // The window's thread goes to the program and to the back end's visit log.
  useEffect(() => {
    reportWindowThread(thread);
    if (thread) void client.rpc('log_thread_opened', { p_conversation_id: thread }).then(() => {}, () => {});
  }, [thread, client]);

  // Leaving the thread drops its composer seed and the narrow back flag.
  useEffect(() => {
    setSeed((s) => (s && s.conversationId !== thread ? null : s));
    setBack(false);
  }, [thread, tagScreen, view]);

  // Marking as read while the thread is in front of the user.
  const shownUnread = shownThread ? (space.unread[shownThread.id] ?? 0) : 0;
  useEffect(() => {
    if (view !== 'chat' || !shownThread || shownUnread <= 0) return undefined;
    const mark = () => void space.markRead(shownThread.id).catch(logged('mark read'));
    if (document.hasFocus()) mark();
    window.addEventListener('focus', mark);
    return () => window.removeEventListener('focus', mark);
  }, [view, shownThread, shownUnread, space]);

  // The badge: unread messages of threads that are not muted.
  const badge = badgeCount(threads, space.unread);
  useEffect(() => showBadge(badge), [badge]);

  // The account's display style, once per user; the moved-from lines each time the chat shows.
  useEffect(() => {
    applyAccountStyle(client, userId).catch(logged('account style'));
  }, [client, userId]);
  useEffect(() => {
    if (view !== 'chat') return;
    void client
      .from('accounts')
      .select('show_move_provenance')
      .eq('id', userId)
      .maybeSingle()
      .then(({ data }) => setShowMovedFrom((data as { show_move_provenance?: unknown } | null)?.show_move_provenance !== false));
  }, [view, client, userId]);

  // Settings routes in browsers.
  useEffect(() => {
    if (view === 'settings') replacePath(routePath('/', settingsTab || FIRST_SETTINGS_TAB));
    else if (routeTab(window.location.pathname) !== null) replacePath('/');
  }, [view, settingsTab]);

  const signOut = useCallback(() => void space.signOut().catch(logged('sign out')), [space]);

  // Menu ids.
  const newest = useRef({ signOut, openSettings, texts });
  newest.current = { signOut, openSettings, texts };
  useEffect(
    () =>
      onMenu((id) => {
        const { signOut: out, openSettings: settings, texts: t } = newest.current;
        const tab = settingsTabOfMenu(id);
        if (tab !== null) return settings(tab || null, null);
        if (id === 'sign-out') return out();
        if (id === 'new-thread') return setDialog({ kind: 'new' });
        if (id === 'record') {
          const button = document.querySelector<HTMLButtonElement>(`main button[aria-label="${CSS.escape(t.record)}"]`);
          button?.click();
        }
      }),
    [],
  );

  // The window's address names the shown feed.
  Screens.useTagAddress(familyId, tagScreen, (screen) => {
    setView('chat');
    setTagScreenState(screen);
  }, space.isOwner);

  // Deep links, while a space is shown.
  useDeepLinks(familyId, (link) => {
    void (async () => {
      const tags = await Screens.tagScreenForLink(link, space);
      if (tags) {
        setView('chat');
        setTagScreenState(tags);
        return;
      }
      const wanted = parseNewThreadLink(link);
      if (!wanted) return;
      const agent = agentByHandle(space.agents, wanted.agent);
      if (!space.isOwner || !agent) return console.error('thread link: no agent', wanted.agent);
      const id = await space.createThread([agent.id], wanted.title ?? agent.first_name, true);
      if (wanted.text) setSeed({ conversationId: id, text: wanted.text });
      openInChat(id);
    })().catch(logged('thread link'));
  });

  useEffect(() => onPushClicked((id) => openInChat(id)), [openInChat]);

  useShellKeys({
    threadShown: view === 'chat' && !tagScreen && !!shownThread,
    fullScreen,
    spaces: space.families.length,
    toggleFullScreen: () => controls.setFullScreen(!controls.fullScreen),
    leaveFullScreen: () => controls.setFullScreen(false),
    showSpace: (index) => {
      const target = space.families[index];
      if (target) chooseSpace(target.id);
    },
  });

  function chooseSpace(id: Id) {
    setView('chat');
    void space.chooseFamily(id).catch(logged('choose space'));
  }

  // Sidebar actions.
  const startArchive = (t: Thread) => {
    if (thread === t.id) setThread(null);
    archive.start(t.id);
  };
  const openAgent = (agent: Agent) => {
    if (space.isOwner) {
      space.createThread([agent.id], null).then(openInChat, logged('direct thread'));
      return;
    }
    // Its listed thread, else its archived one, which then says so: never a click that shows nothing.
    const found = memberAgentThread(ordered, space.conversations, space.members, agent.id);
    if (found) openInChat(found);
  };
  const openPerson = (person: Person) => {
    space.openPersonThread(person.account_id).then(openInChat, logged('person thread'));
  };
  const threadMenu = (t: Thread, at: Point) => {
    const pinned = ownRows.get(t.id)?.pinned === true;
    const items = threadMenuItems({
      thread: t,
      texts,
      desktop: isDesktop(),
      hasUnread: (space.unread[t.id] ?? 0) > 0,
      anyUnread: threads.some((x) => (space.unread[x.id] ?? 0) > 0),
      pinned,
      isOwner: space.isOwner,
      personToPerson: !!directThreadPerson(t, space.members, space.people, space.me),
      actions: {
        openInNewWindow: () => void openAppWindow(t.id).catch(logged('open window')),
        markRead: () => void space.markRead(t.id).catch(logged('mark read')),
        markAllRead: () => void space.markRead().catch(logged('mark all read')),
        toggleFavourite: () => void space.setPinned(t.id, !pinned).catch(logged('favourite')),
        rename: () => setDialog({ kind: 'rename', threadId: t.id }),
        members: () => setDialog({ kind: 'members', threadId: t.id }),
        toggleMute: () => void space.updateThread(t.id, { muted: !t.muted }).catch(logged('mute thread')),
        archive: () => startArchive(t),
        remove: () => setDialog({ kind: 'delete', threadId: t.id, offerArchive: true }),
      },
    });
    if (items.length) setRowMenu({ at, items });
  };
  const agentMenu = (agent: Agent, at: Point) => {
    const add = () =>
      void space
        .createThread([agent.id], null)
        .then((id) => space.setPinned(id, true))
        .catch(logged('favourite agent'));
    setRowMenu({ at, items: agentMenuItems(texts, add) });
  };

  // What the lead window's listeners read: always the newest data.
  const world: NotifierWorld = {
    userId,
    someone: texts.someone,
    agentFirstName: (id) => space.agents.find((a) => a.id === id)?.first_name ?? null,
    thread: (id) => {
      const t = space.conversations.find((x) => x.id === id);
      return t ? { id: t.id, kind: t.kind, title: t.title, muted: !!t.muted } : null;
    },
    personOfThread: (id) => {
      const t = space.conversations.find((x) => x.id === id);
      return t ? directThreadPerson(t, space.members, space.people, space.me) : null;
    },
  };

  const base: ScreenBase = {
    space,
    texts,
    nav,
    favourites: favourites.ids,
    toggleFavourite: (id) => favourites.toggle(id).catch((error) => {
      console.error('favourite message', error);
      throw error;
    }),
    account,
  };

  const mePerson = space.people.find((p) => p.account_id === userId);
  const namePrompt = !space.loading && !!space.family && !space.isOwner && !!mePerson && !mePerson.first_name?.trim();
  const onboarding = Screens.useOnboardingDue(space);
  const loaded = !space.loading && onboarding.known;
  // The first space dialog stays up once shown, even when the space row is made but its agent
  // failed: the user then retries in the same dialog.
  const [firstSpaceOpen, setFirstSpaceOpen] = useState(false);
  const firstSpaceDue = space.noFamily && loaded && !onboarding.due;
  useEffect(() => {
    if (firstSpaceDue) setFirstSpaceOpen(true);
  }, [firstSpaceDue]);
  const showThreadPane = view === 'chat' && (!!tagScreen || !!shownThread || !!archivedThread);
  const sidebarShown = view !== 'settings' && !fullScreen && !(narrow && showThreadPane && !back);
  const pendingTitle = archive.pending ? space.conversations.find((t) => t.id === archive.pending)?.title || texts.group : null;
  const deleting = dialog?.kind === 'delete' ? dialog : null;
  const threadDialog = dialog && dialog.kind !== 'delete' ? dialog : null;

  return (
    <StudioProvider client={client} userId={userId} texts={texts}>
    <div className="flex min-h-0 flex-1 bg-bg text-ink">
      {sidebarShown ? (
        <aside className={cn('flex min-h-0 flex-col border-r border-line bg-paper', narrow ? 'w-full' : 'w-[18rem] shrink-0')}>
          <SpaceHeader
            name={space.family?.name || texts.family}
            picture={space.family?.picture_url}
            texts={texts}
            onSearch={() => nav.setTagScreen({ tags: [], favourites: false, words: true, manage: false })}
            onNewThread={() => setDialog({ kind: 'new' })}
            onSwitcher={space.family ? setSpaceMenuAt : undefined}
            switcherOpen={!!spaceMenuAt}
            otherSpacesUnread={Object.entries(space.spaceUnread).some(([id, n]) => id !== familyId && n > 0)}
          />
          <Sidebar
            threads={threads}
            members={space.members}
            me={space.me}
            agents={space.agents}
            people={space.people}
            reachable={space.openable}
            reachableAgents={agentsReached}
            unread={space.unread}
            typingAgentIds={typing}
            selectedThreadId={view === 'chat' && !tagScreen ? thread : null}
            onSelect={openInChat}
            onOpenAgent={openAgent}
            onOpenPerson={openPerson}
            onMove={(dragged, target) => void space.moveThread(dragged, target).catch(logged('move thread'))}
            onThreadMenu={threadMenu}
            onAgentMenu={agentMenu}
            onOpenFavourites={() => nav.setTagScreen({ tags: [], favourites: true, words: false, manage: false })}
            favouriteCount={favourites.ids.size}
            favouritesOpen={!!tagScreen?.favourites && !tagScreen.words && tagScreen.tags.length === 0}
            controls={controls}
            texts={texts}
            tags={
              <ScreenBoundary name="SidebarTags">
                <Screens.SidebarTags
                  {...base}
                  threads={threads}
                  tagScreen={tagScreen}
                  folded={controls.folded('tags')}
                  onToggleFold={() => controls.toggleFolded('tags')}
                  showAll={controls.showAll('tags')}
                  onToggleShowAll={() => controls.toggleShowAll('tags')}
                />
              </ScreenBoundary>
            }
          />
          {archive.pending ? (
            <div role="status" className="flex items-center gap-2 border-t border-line px-3 py-2 text-sm text-ink-soft">
              <span className="min-w-0 flex-1 truncate">{fill(texts.archivedLine, { title: pendingTitle ?? texts.group })}</span>
              <button type="button" onClick={archive.undo} className="rounded-md px-2 py-1 text-sm font-medium text-brand hover:bg-track">
                {texts.undo}
              </button>
            </div>
          ) : null}
          <footer className="flex items-center gap-2 border-t border-line px-3 py-2.5">
            <span aria-hidden className="flex size-7 shrink-0 items-center justify-center rounded-full bg-brand-fill text-xs font-semibold text-brand-deep">
              {(session.user.email?.[0] ?? '?').toUpperCase()}
            </span>
            <span className="min-w-0 flex-1 truncate text-xs text-ink-soft" data-testid="signed-in-as">
              {account}
            </span>
            <button type="button" onClick={() => openSettings(settingsTab, null)} aria-label={texts.settings} title={texts.settings} className="inline-flex size-8 items-center justify-center rounded-md text-ink-soft hover:bg-track hover:text-ink">
              <Settings aria-hidden className="size-4" />
            </button>
            <button type="button" onClick={signOut} aria-label={texts.signOut} title={texts.signOut} className="inline-flex size-8 items-center justify-center rounded-md text-ink-soft hover:bg-track hover:text-ink">
              <LogOut aria-hidden className="size-4" />
            </button>
          </footer>
        </aside>
      ) : null}

      <main className={cn('flex min-h-0 min-w-0 flex-1 flex-col', narrow && sidebarShown && 'hidden')}>
        {narrow && showThreadPane && !back ? (
          <div className="flex h-11 shrink-0 items-center border-b border-line bg-paper px-1">
            <button
              type="button"
              // On a tag screen the sidebar comes back over it (its tags are there); else the thread closes.
              onClick={() => (tagScreen ? setBack(true) : setThread(null))}
              className="inline-flex items-center gap-1 rounded-md px-2 py-1.5 text-sm font-medium text-brand hover:bg-track"
            >
              <ArrowLeft aria-hidden className="size-4" />
              {texts.backToThreads}
            </button>
          </div>
        ) : null}
        <MainPane
          base={base}
          view={view}
          familyShown={!!space.family}
          tagScreen={tagScreen}
          shownThread={shownThread}
          archived={
            archivedThread
              ? {
                  id: archivedThread.id,
                  title: archivedTitle(archivedThread, space.members, space.people, space.agents, space.me, texts.group),
                  restore: space.isOwner ? () => space.restoreThread(archivedThread.id) : undefined,
                }
              : null
          }
          threads={threads}
          loading={space.loading}
          invitationRefused={space.invitationRefused}
          settingsTab={settingsTab}
          settingsOpened={settingsOpened}
          settingsFocus={settingsFocus}
          onSettingsTab={(tab) => setSettingsTab(tab)}
          focus={focus}
          seed={seed && seed.conversationId === thread ? seed.text : null}
          onSeedUsed={() => setSeed(null)}
          fullScreen={fullScreen}
          showMovedFrom={showMovedFrom}
          favouriteThread={!!shownThread && ownRows.get(shownThread.id)?.pinned === true}
          onTyping={(ids) => setTyping(new Set(ids))}
        />
      </main>

      {forwarding ? (
        <ScreenBoundary name="ForwardDialog">
          <Screens.ForwardDialog {...base} mode={forwarding.mode} message={forwarding.message} authorName={forwarding.authorName} onClose={() => setForwarding(null)} />
        </ScreenBoundary>
      ) : null}
      {threadDialog ? (
        <ScreenBoundary name="ThreadDialog">
          <Screens.ThreadDialog {...base} request={threadDialog} onClose={() => setDialog(null)} />
        </ScreenBoundary>
      ) : null}
      {deleting ? (
        <ScreenBoundary name="DeleteThreadDialog">
          <Screens.DeleteThreadDialog
            {...base}
            threadId={deleting.threadId}
            offerArchive={deleting.offerArchive}
            onArchive={(id) => {
              const t = space.conversations.find((x) => x.id === id);
              if (t) startArchive(t);
              setDialog(null);
            }}
            onDeleted={(id) => {
              if (thread === id) setThread(null);
              setDialog(null);
            }}
            onClose={() => setDialog(null)}
          />
        </ScreenBoundary>
      ) : null}
      {spaceMenuAt ? (
        <ContextMenu
          point={spaceMenuAt}
          title={texts.spaces}
          close={() => setSpaceMenuAt(null)}
          items={spaceMenuItems({
            spaces: space.families,
            shown: familyId,
            unread: space.spaceUnread,
            newSpace: texts.newSpace,
            choose: chooseSpace,
            openNewSpace: () => setNewSpaceOpen(true),
          })}
        />
      ) : null}
      {rowMenu ? <ContextMenu point={rowMenu.at} items={rowMenu.items} close={() => setRowMenu(null)} /> : null}
      {newSpaceOpen && space.families.length > 0 ? (
        <ScreenBoundary name="SpaceDialog">
          <Screens.SpaceDialog {...base} first={false} onClose={() => setNewSpaceOpen(false)} onCreated={() => setNewSpaceOpen(false)} />
        </ScreenBoundary>
      ) : null}
      {firstSpaceOpen ? (
        <ScreenBoundary name="SpaceDialog">
          <Screens.SpaceDialog
            {...base}
            first
            onClose={() => {}}
            onCreated={() => {
              setFirstSpaceOpen(false);
              openSettings('models', null);
            }}
          />
        </ScreenBoundary>
      ) : null}
      {namePrompt ? (
        <ScreenBoundary name="NamePrompt">
          <Screens.NamePrompt {...base} onDone={() => void space.reload()} />
        </ScreenBoundary>
      ) : null}
      {onboarding.due && loaded && !namePrompt ? (
        <ScreenBoundary name="OnboardingDialog">
          <Screens.OnboardingDialog {...base} onClose={onboarding.closed} />
        </ScreenBoundary>
      ) : null}

      <AgentNotifier client={client} world={world} active={lead} />
      <PageWindowOpener client={client} active={lead} />
    </div>
    </StudioProvider>
  );
}

interface MainPaneProps {
  base: ScreenBase;
  view: View;
  familyShown: boolean;
  tagScreen: TagScreen | null;
  shownThread: Thread | null;
  /** The window's thread when it is archived: the owner may restore it. */
  archived: { id: Id; title: string; restore?: () => Promise<void> } | null;
  threads: Thread[];
  loading: boolean;
  invitationRefused: string | null;
  settingsTab: string | null;
  settingsOpened: number;
  settingsFocus: string | null;
  onSettingsTab(tab: string): void;
  focus: FocusMessage | null;
  seed: string | null;
  onSeedUsed(): void;
  fullScreen: boolean;
  showMovedFrom: boolean;
  favouriteThread: boolean;
  onTyping(ids: Id[]): void;
}

/** The first screen that applies, in the shell's order of decision. */
function MainPane(props: MainPaneProps) {
  const { base, view, tagScreen, shownThread, texts } = { ...props, texts: props.base.texts };
  const closeTags = () => base.nav.setTagScreen(null);
  const tagProps = tagScreen ? { ...base, screen: tagScreen, tags: tagScreen.tags, threads: props.threads, onClose: closeTags } : null;
  let screen: { name: string; node: ReactNode };
  if (view === 'settings' && props.familyShown) {
    screen = {
      name: 'SettingsScreen',
      node: (
        <Screens.SettingsScreen
          key={props.settingsOpened}
          {...base}
          initialTab={props.settingsTab}
          focus={props.settingsFocus}
          onTab={props.onSettingsTab}
          onClose={base.nav.closeSettings}
        />
      ),
    };
  } else if (view === 'chat' && tagProps && tagScreen?.manage && props.familyShown) {
    screen = { name: 'TagsManager', node: <Screens.TagsManager {...tagProps} /> };
  } else if (view === 'chat' && tagProps && tagScreen && tagScreen.tags.length > 0 && !tagScreen.favourites && !tagScreen.words && !tagScreen.manage) {
    screen = { name: 'TagFeed', node: <Screens.TagFeed {...tagProps} /> };
  } else if (view === 'chat' && tagProps && tagScreen?.favourites && !tagScreen.words && tagScreen.tags.length === 0) {
    screen = { name: 'FavouritesFeed', node: <Screens.FavouritesFeed {...tagProps} /> };
  } else if (view === 'chat' && tagProps) {
    screen = { name: 'SearchScreen', node: <Screens.SearchScreen {...tagProps} /> };
  } else if (view === 'chat' && shownThread) {
    screen = {
      name: 'ThreadView',
      node: (
        <Screens.ThreadView
          key={shownThread.id}
          {...base}
          thread={shownThread}
          threads={props.threads}
          focus={props.focus?.conversationId === shownThread.id ? props.focus : null}
          seed={props.seed}
          onSeedUsed={props.onSeedUsed}
          fullScreen={props.fullScreen}
          fullScreenKeyLabel={fullScreenKeyLabel(currentPlatform())}
          showMovedFrom={props.showMovedFrom}
          favouriteThread={props.favouriteThread}
          onTyping={props.onTyping}
        />
      ),
    };
  } else if (view === 'chat' && props.archived) {
    screen = {
      name: 'ArchivedThreadNotice',
      node: <ArchivedThreadNotice key={props.archived.id} title={props.archived.title} texts={texts} onRestore={props.archived.restore} />,
    };
  } else {
    const text = props.loading ? '…' : props.invitationRefused ? fill(texts.invitationRefused, { why: props.invitationRefused }) : texts.noThread;
    screen = {
      name: 'placeholder',
      node: (
        <div className="flex flex-1 items-center justify-center p-6 text-center text-sm text-ink-faint" data-testid="main-placeholder">
          {text}
        </div>
      ),
    };
  }
  return (
    <ScreenBoundary key={`${screen.name}:${screen.name === 'ThreadView' ? shownThread?.id : ''}`} name={screen.name}>
      {screen.node}
    </ScreenBoundary>
  );
}
