import { useMemo, useState, type DragEvent, type ReactNode } from 'react';
import { Star } from 'lucide-react';
import type { Agent, Id, Person, Thread, ThreadMember } from '../backend/records';
import { cn } from '../kit/cn';
import type { Texts } from '../texts';
import type { Point } from '../menu/placement';
import { orderThreads } from '../space/threadOrder';
import { collapsedRows, foldedUnread, rowLine, rowName, sidebarSections, type SidebarRow, type ThreadSectionKey } from './sections';
import { SidebarRowView, type DropMark } from './SidebarRow';
import { SidebarSection } from './SidebarSection';
import type { SidebarControls } from './sidebarState';

export interface SidebarProps {
  threads: Thread[];
  members: ThreadMember[];
  me: Id | null;
  agents: Agent[];
  people: Person[];
  reachable: Person[];
  /** The agents a row of their own may open (all when absent). */
  reachableAgents?: ReadonlySet<Id> | null;
  unread: Readonly<Record<Id, number>>;
  typingAgentIds: ReadonlySet<Id>;
  selectedThreadId: Id | null;
  onSelect(threadId: Id): void;
  onOpenAgent(agent: Agent): void;
  onOpenPerson(person: Person): void;
  onMove(draggedId: Id, targetId: Id): void;
  onThreadMenu(thread: Thread, at: Point): void;
  onAgentMenu(agent: Agent, at: Point): void;
  onOpenFavourites(): void;
  favouriteCount: number;
  favouritesOpen: boolean;
  controls: SidebarControls;
  texts: Texts;
  /** The tags section, after the others. */
  tags?: ReactNode;
}

const TITLES: Record<ThreadSectionKey, keyof Texts> = { favourites: 'favourites', agents: 'agents', people: 'people', groups: 'threads' };

interface Drag {
  id: Id;
  section: ThreadSectionKey;
  index: number;
}

export function Sidebar(props: SidebarProps) {
  const { texts, members, me, agents, people, unread, controls } = props;
  const [drag, setDrag] = useState<Drag | null>(null);
  const [over, setOver] = useState<{ id: Id; mark: DropMark } | null>(null);
  const rowTexts = { someone: texts.someone, group: texts.group, website: texts.website };

  const sections = useMemo(
    () =>
      sidebarSections({
        threads: orderThreads(props.threads, members, me),
        members,
        agents,
        me,
        people,
        reachable: props.reachable,
        reachableAgents: props.reachableAgents,
        someone: texts.someone,
      }),
    [props.threads, members, me, agents, people, props.reachable, props.reachableAgents, texts.someone],
  );

  const unreadOf = (row: SidebarRow) => (row.kind === 'thread' ? (unread[row.thread.id] ?? 0) : 0);
  const endDrag = () => {
    setDrag(null);
    setOver(null);
  };

  return (
    <nav aria-label={texts.threads} className="min-h-0 flex-1 overflow-y-auto pb-3">
      {sections.map(({ key, rows }) => {
        const showFavouriteMessages = key === 'favourites' && props.favouriteCount > 0;
        if (rows.length === 0 && !showFavouriteMessages) return null;
        const expanded = controls.showAll(key);
        const shown = collapsedRows(rows, expanded, unreadOf, props.selectedThreadId);
        const title = texts[TITLES[key]] as string;
        return (
          <SidebarSection
            key={key}
            title={title}
            star={key === 'favourites'}
            folded={controls.folded(key)}
            onToggleFold={() => controls.toggleFolded(key)}
            foldedUnread={foldedUnread(rows, unread)}
            hidden={shown.length < rows.length}
            expanded={expanded}
            total={rows.length}
            onToggleShowAll={() => controls.toggleShowAll(key)}
            texts={texts}
          >
            {showFavouriteMessages ? (
              <li>
                <button
                  type="button"
                  onClick={props.onOpenFavourites}
                  title={texts.listFavouriteMessages}
                  aria-current={props.favouritesOpen ? 'true' : undefined}
                  className={cn(
                    'flex w-full items-center gap-2.5 rounded-lg px-2 py-1.5 text-left text-sm font-medium text-ink outline-none focus-visible:ring-2 focus-visible:ring-brand',
                    props.favouritesOpen ? 'bg-brand-fill text-brand-deep' : 'hover:bg-track',
                  )}
                >
                  <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-brand-fill text-brand">
                    <Star aria-hidden className="size-4" fill="currentColor" />
                  </span>
                  <span className="min-w-0 flex-1 truncate">{texts.favouriteMessages}</span>
                  <span className="text-xs tabular-nums text-ink-faint">{props.favouriteCount}</span>
                </button>
              </li>
            ) : null}
            {shown.map((row) => {
              const index = rows.indexOf(row);
              const thread = row.kind === 'thread' ? row.thread : null;
              const agentId = row.kind === 'agent' ? row.agent.id : row.kind === 'thread' ? row.agent?.id : undefined;
              const accepts = (event: DragEvent) => !!thread && !!drag && drag.section === key && drag.id !== thread.id && event.dataTransfer.types.includes('text/plain');
              return (
                <SidebarRowView
                  key={row.key}
                  row={row}
                  name={rowName(row, rowTexts)}
                  line={rowLine(row, members, agents, people, me, rowTexts)}
                  unread={unreadOf(row)}
                  selected={!!thread && thread.id === props.selectedThreadId}
                  typing={!!agentId && props.typingAgentIds.has(agentId)}
                  texts={texts}
                  dragging={!!thread && drag?.id === thread.id}
                  dropMark={over && thread && over.id === thread.id ? over.mark : null}
                  onChoose={() => {
                    if (row.kind === 'thread') props.onSelect(row.thread.id);
                    else if (row.kind === 'agent') props.onOpenAgent(row.agent);
                    else props.onOpenPerson(row.person);
                  }}
                  onMenu={(at) => {
                    if (row.kind === 'thread') props.onThreadMenu(row.thread, at);
                    else if (row.kind === 'agent') props.onAgentMenu(row.agent, at);
                  }}
                  onDragStart={(event) => {
                    if (!thread) return event.preventDefault();
                    event.dataTransfer.setData('text/plain', thread.id);
                    event.dataTransfer.effectAllowed = 'move';
                    setDrag({ id: thread.id, section: key, index });
                  }}
                  onDragOver={(event) => {
                    if (!accepts(event) || !thread || !drag) return;
                    event.preventDefault();
                    event.dataTransfer.dropEffect = 'move';
                    const mark: DropMark = drag.index > index ? 'top' : 'bottom';
                    if (over?.id !== thread.id || over.mark !== mark) setOver({ id: thread.id, mark });
                  }}
                  onDragLeave={() => {
                    if (over?.id === thread?.id) setOver(null);
                  }}
                  onDrop={(event) => {
                    if (!accepts(event) || !thread || !drag) return;
                    event.preventDefault();
                    const dragged = drag.id;
                    endDrag();
                    props.onMove(dragged, thread.id);
                  }}
                  onDragEnd={endDrag}
                />
              );
            })}
          </SidebarSection>
        );
      })}
      {props.tags}
    </nav>
  );
}
