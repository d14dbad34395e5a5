import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { ArrowLeft, Bot, Cpu, Eye, KeyRound, Laptop, MessagesSquare, Plug, ScrollText, UserRound, Users, X, type LucideIcon } from 'lucide-react';
import type { BackendClient } from '../backend/client';
import { SpaceMark } from '../brand/SpaceMark';
import { cn, FormNotice } from '../kit';
import { failureText } from '../backend/errors';
import type { Texts } from '../texts';
import { AccountTab } from './account/AccountTab';
import { TabPanes } from './panes';
import { useSettingsData } from './SettingsData';
import type { PaneProps, SettingsSpace } from './SettingsSpace';
import { useSpaceRoles } from './SpaceRoles';
import { SettingsTabs, shownTab, TabTexts, tabVisible, type SettingsTab } from './tabs';

const TAB_ICONS: Readonly<Record<SettingsTab, LucideIcon>> = {
  family: UserRound,
  agents: Bot,
  access: KeyRound,
  rules: ScrollText,
  people: Users,
  groups: MessagesSquare,
  supervision: Eye,
  models: Cpu,
  connectors: Plug,
  runners: Laptop,
};

export interface SettingsScreenProps {
  client: BackendClient;
  texts: Texts;
  space: SettingsSpace;
  email: string;
  /** Reloads the space data. */
  onChange(): Promise<void> | void;
  openThread(threadId: string): void;
  onClose(): void;
  /** Told the shown tab whenever it changes, once the roles are known. */
  onTab(tab: SettingsTab): void;
  initialTab?: string | null;
  focus?: string | null;
  /** Deletes the account, clears this device's cache and signs out here. */
  deleteAccount(): Promise<void>;
}

/** A dialog, an alert, a menu or an open list takes Escape for itself. */
function somethingOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]') !== null;
}

export function SettingsScreen(props: SettingsScreenProps) {
  const { client, texts, space, email, onChange, openThread, onClose, onTab, initialTab, focus = null, deleteAccount } = props;
  const roles = useSpaceRoles(client, space.family?.id ?? null, !space.isOwner);
  const roleFlags = { isOwner: space.isOwner, amAdmin: roles.amAdmin };
  // The tab asked for is kept apart from the one shown, so a tab that waits for the roles is
  // not given up for Account meanwhile.
  const [chosen, setChosen] = useState<string | null | undefined>(initialTab);
  useEffect(() => setChosen(initialTab), [initialTab]);
  const tab = shownTab(chosen, roleFlags, roles.known);
  const visible = SettingsTabs.filter((key) => tabVisible(key, roleFlags));

  const changed = useCallback(async () => {
    await onChange();
  }, [onChange]);
  const data = useSettingsData({ client, spaceId: space.family?.id ?? null, me: space.me, isOwner: space.isOwner, onChange: changed });

  const reported = useRef<SettingsTab | null>(null);
  useEffect(() => {
    if (!tab) return;
    // On narrow screens the tabs are a scrolling row: keep the shown one in sight.
    document.getElementById(`settings-tab-${tab}`)?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    if (tab !== reported.current) {
      reported.current = tab;
      onTab(tab);
    }
  }, [tab, onTab]);

  useEffect(() => {
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented && !somethingOpen()) onClose();
    };
    window.addEventListener('keydown', escape);
    return () => window.removeEventListener('keydown', escape);
  }, [onClose]);

  const tabList = useRef<HTMLDivElement>(null);
  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    const keys: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };
    const buttons = [...(tabList.current?.querySelectorAll<HTMLButtonElement>('[role="tab"]') ?? [])];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    let next = -1;
    if (event.key in keys) next = (at + keys[event.key] + buttons.length) % buttons.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = buttons.length - 1;
    if (next < 0 || at < 0) return;
    event.preventDefault();
    buttons[next].focus();
    buttons[next].click();
  };

  const openAgentThread = (agentId: string) => {
    space.createThread([agentId], null).then(openThread, (failure: unknown) => console.error('agent thread', failure));
  };
  const pane: PaneProps = { client, texts, space, data, roles, email, focus, showTab: setChosen, openThread, openAgentThread, onChange: changed };
  const Pane = tab && tab !== 'family' ? TabPanes[tab] : null;
  const title = tab ? (texts[TabTexts[tab].label] as string) : '';
  const subtitleKey = tab ? TabTexts[tab].subtitle : null;
  const subtitle = tab === 'family' ? email : subtitleKey ? (texts[subtitleKey] as string) : '';

  return (
    <div className="flex h-full min-h-0 w-full flex-col bg-bg text-ink sm:flex-row" data-testid="settings-screen">
      <aside className="flex shrink-0 flex-col gap-1 border-b border-line bg-paper px-2 py-2 sm:w-60 sm:border-b-0 sm:border-r sm:px-3 sm:py-4">
        <button type="button" onClick={onClose} className="flex items-center gap-1.5 self-start rounded-md px-2 py-1.5 text-sm text-ink-soft hover:bg-track hover:text-ink">
          <ArrowLeft aria-hidden className="size-4" />
          {texts.backToThreads}
        </button>
        <div className="hidden items-center gap-2 px-2 pb-2 pt-3 sm:flex">
          <SpaceMark size={22} />
          <h1 className="font-serif text-xl font-semibold text-ink">{texts.settings}</h1>
        </div>
        <div
          ref={tabList}
          role="tablist"
          aria-orientation="vertical"
          aria-label={texts.settings}
          onKeyDown={moveFocus}
          className="flex gap-0.5 overflow-x-auto sm:flex-col sm:overflow-visible"
        >
          {visible.map((key) => {
            const Icon = TAB_ICONS[key];
            const current = key === tab;
            return (
              <button
                key={key}
                type="button"
                role="tab"
                id={`settings-tab-${key}`}
                aria-selected={current}
                aria-controls="settings-pane"
                tabIndex={current || (!tab && key === 'family') ? 0 : -1}
                onClick={() => setChosen(key)}
                className={cn(
                  'flex shrink-0 items-center gap-2.5 rounded-lg px-2.5 py-2 text-left text-sm transition-colors',
                  current ? 'bg-brand-fill font-medium text-ink' : 'text-ink-soft hover:bg-track hover:text-ink',
                )}
              >
                <Icon aria-hidden className={cn('size-4 shrink-0', current ? 'text-brand' : 'text-ink-faint')} />
                {texts[TabTexts[key].label] as string}
              </button>
            );
          })}
        </div>
      </aside>
      <main className="flex min-h-0 min-w-0 flex-1 flex-col">
        <header className="flex items-start justify-between gap-4 border-b border-line px-4 py-4 sm:px-8">
          <div className="min-w-0">
            <h2 className="truncate font-serif text-2xl font-semibold text-ink">{title}</h2>
            <p className="mt-0.5 text-sm text-ink-soft sm:truncate">{subtitle}</p>
          </div>
          <button type="button" onClick={onClose} aria-label={texts.close} title={texts.close} className="inline-flex size-9 shrink-0 items-center justify-center rounded-lg text-ink-soft hover:bg-track hover:text-ink">
            <X aria-hidden className="size-5" />
          </button>
        </header>
        <div id="settings-pane" role="tabpanel" aria-labelledby={tab ? `settings-tab-${tab}` : undefined} className="min-h-0 flex-1 overflow-y-auto px-4 py-5 sm:px-8">
          <div className="mx-auto flex max-w-3xl flex-col gap-4">
            {data.failure ? <FormNotice error={failureText(data.failure)} /> : null}
            {tab === 'family' ? <AccountTab {...pane} deleteAccount={deleteAccount} /> : Pane ? <Pane {...pane} /> : null}
          </div>
        </div>
      </main>
    </div>
  );
}
