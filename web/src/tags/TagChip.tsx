import type { MouseEvent, ReactNode } from 'react';
import { Hash } from 'lucide-react';
import { cn } from '../kit/cn';
import { useLongPress, type PressPoint } from '../kit/longPress';

export interface TagChipProps {
  name: string;
  count?: number | null;
  selected: boolean;
  title: string;
  onClick(event: MouseEvent): void;
  onContextMenu?(event: MouseEvent): void;
  /** A finger or pen held on the chip. */
  onLongPress?(at: PressPoint): void;
  children?: ReactNode;
}

/** A tag's name (cut short when long) with its count; pressed when selected. */
export function TagChip({ name, count, selected, title, onClick, onContextMenu, onLongPress }: TagChipProps) {
  const press = useLongPress(onLongPress);
  return (
    <button type="button" title={title} aria-pressed={selected} data-tag-chip={name} onClick={onClick}
      onPointerDown={press.onPointerDown} onPointerMove={press.onPointerMove} onPointerUp={press.onPointerUp}
      onPointerCancel={press.onPointerCancel} onTouchEnd={press.onTouchEnd} onClickCapture={press.onClickCapture}
      onContextMenu={(event) => {
        press.onContextMenu(event);
        if (!event.defaultPrevented) onContextMenu?.(event);
      }}
      className={cn(
        'inline-flex h-7 max-w-[12rem] shrink-0 touch-manipulation select-none items-center gap-1 rounded-full border px-2.5 text-xs font-medium outline-none transition-colors focus-visible:ring-2 focus-visible:ring-brand',
        selected ? 'border-brand bg-brand-fill text-brand-deep' : 'border-line bg-paper text-ink-soft hover:border-brand/50 hover:text-ink',
      )}>
      <Hash aria-hidden className="size-3 shrink-0 opacity-60" />
      <span className="truncate">{name}</span>
      {count ? <span className="shrink-0 tabular-nums text-ink-faint">{count}</span> : null}
    </button>
  );
}
