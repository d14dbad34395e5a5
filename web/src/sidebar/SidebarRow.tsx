import type { DragEvent, MouseEvent as ReactMouseEvent, KeyboardEvent } from 'react';
import { BellOff } from 'lucide-react';
import { cn } from '../kit/cn';
import { fill, type Texts } from '../texts';
import { AgentAvatar } from '../faces/AgentAvatar';
import { PersonAvatar } from '../faces/PersonAvatar';
import { GroupAvatar } from '../faces/GroupAvatar';
import type { Point } from '../menu/placement';
import { unreadText, type SidebarRow } from './sections';

export type DropMark = 'top' | 'bottom' | null;

export interface SidebarRowProps {
  row: SidebarRow;
  name: string;
  line: string;
  unread: number;
  selected: boolean;
  typing: boolean;
  texts: Texts;
  dragging: boolean;
  dropMark: DropMark;
  onChoose(): void;
  onMenu(at: Point): void;
  onDragStart(event: DragEvent): void;
  onDragOver(event: DragEvent): void;
  onDragLeave(): void;
  onDrop(event: DragEvent): void;
  onDragEnd(): void;
}

export function UnreadBadge({ count, muted, texts }: { count: number; muted: boolean; texts: Texts }) {
  return (
    <span
      role="img"
      aria-label={fill(texts.unread, { n: count })}
      className={cn(
        'min-w-5 shrink-0 rounded-full px-1.5 text-center text-[11px] font-semibold leading-5 tabular-nums',
        muted ? 'bg-track text-ink-soft' : 'bg-brand-solid text-brand-on',
      )}
    >
      {unreadText(count)}
    </span>
  );
}

function RowFace({ row, name, typing, texts }: { row: SidebarRow; name: string; typing: boolean; texts: Texts }) {
  const ai = { label: texts.ai, title: texts.aiAgent };
  if (row.kind === 'agent') return <AgentAvatar agent={row.agent} size={32} ai={ai} typing={typing} />;
  if (row.kind === 'person') return <PersonAvatar person={row.person} name={name} size={32} />;
  if (row.person) return <PersonAvatar person={row.person} name={name} size={32} />;
  if (row.agent && row.thread.kind !== 'group') return <AgentAvatar agent={row.agent} size={32} ai={ai} typing={typing} />;
  return <GroupAvatar face={row.thread.face} title={row.thread.title} size={32} />;
}

/** Where a menu opened from the keyboard stands: below the row's left part. */
function menuPoint(event: ReactMouseEvent<HTMLElement>): Point {
  if (event.clientX || event.clientY) return { x: event.clientX, y: event.clientY };
  const rect = event.currentTarget.getBoundingClientRect();
  return { x: rect.left + 24, y: rect.bottom };
}

export function SidebarRowView(props: SidebarRowProps) {
  const { row, name, line, unread, selected, typing, texts, dragging, dropMark } = props;
  const thread = row.kind === 'thread' ? row.thread : null;
  const muted = !!thread?.muted;
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10')) {
      event.preventDefault();
      const rect = event.currentTarget.getBoundingClientRect();
      props.onMenu({ x: rect.left + 24, y: rect.bottom });
    }
  };
  return (
    <li
      className="relative"
      onDragOver={props.onDragOver}
      onDragLeave={props.onDragLeave}
      onDrop={props.onDrop}
    >
      {dropMark ? <span aria-hidden className={cn('pointer-events-none absolute inset-x-2 z-10 h-0.5 rounded bg-brand', dropMark === 'top' ? 'top-0' : 'bottom-0')} /> : null}
      <button
        type="button"
        data-row={row.key}
        draggable={!!thread}
        onDragStart={props.onDragStart}
        onDragEnd={props.onDragEnd}
        onClick={props.onChoose}
        onContextMenu={(event) => {
          event.preventDefault();
          props.onMenu(menuPoint(event));
        }}
        onKeyDown={onKeyDown}
        aria-current={selected ? 'true' : undefined}
        title={thread ? undefined : fill(texts.openDirectWith, { name })}
        className={cn(
          'group flex w-full items-center gap-2.5 rounded-lg px-2 py-1.5 text-left outline-none transition-colors focus-visible:ring-2 focus-visible:ring-brand',
          selected ? 'bg-brand-fill' : 'hover:bg-track',
          dragging && 'opacity-50',
        )}
      >
        <RowFace row={row} name={name} typing={typing} texts={texts} />
        <span className="min-w-0 flex-1">
          <span className={cn('block truncate text-sm', unread > 0 ? 'font-semibold text-ink' : 'font-medium text-ink', selected && 'text-brand-deep')}>{name}</span>
          {line ? <span className="block truncate text-xs text-ink-faint">{line}</span> : null}
        </span>
        {muted ? <BellOff aria-hidden className="size-3.5 shrink-0 text-ink-faint" /> : null}
        {unread > 0 ? <UnreadBadge count={unread} muted={muted} texts={texts} /> : null}
      </button>
    </li>
  );
}
