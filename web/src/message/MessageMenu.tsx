// The menu of a message's actions, opened at the pointer and kept inside the window.
import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { followPointer } from '../menu/ContextMenu';
import { firstItem, useMenuKeys } from '../menu/useMenuKeys';
import { useKeptInside } from '../menu/useKeptInside';

export const REACTIONS = ['👍', '👎', '❤️'] as const;
const KEEP_FROM_RIGHT = 300;
const KEEP_FROM_BOTTOM = 340;

export interface MenuEntry {
  key: string;
  label: string;
  run: () => void;
  danger?: boolean;
  icon?: ReactNode;
}

interface MessageMenuProps {
  at: { x: number; y: number };
  /** Offered when the react action is. */
  reactions: { given: readonly string[]; toggle: (emoji: string) => void } | null;
  entries: MenuEntry[];
  onClose: () => void;
  label: string;
}

/** Where the menu opens: at the pointer, moved in from the right and bottom edges. */
export function menuPlace(at: { x: number; y: number }, width: number, height: number): { left: number; top: number } {
  return { left: Math.max(0, Math.min(at.x, width - KEEP_FROM_RIGHT)), top: Math.max(0, Math.min(at.y, height - KEEP_FROM_BOTTOM)) };
}

export function MessageMenu({ at, reactions, entries, onClose, label }: MessageMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  const guess = menuPlace(at, window.innerWidth, window.innerHeight);
  const place = useKeptInside(box, { x: guess.left, y: guess.top });

  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    firstItem(box.current)?.focus();
    return () => before?.focus?.();
  }, []);

  useEffect(() => {
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose();
    };
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('keydown', escape);
    };
  }, [onClose]);

  // The reactions stand in a row above the list, so Left and Right move as well.
  const move = useMenuKeys({ close: onClose, across: true });

  const act = (run: () => void) => {
    onClose();
    run();
  };

  return (
    <div ref={box} role="menu" aria-label={label} onKeyDown={move} style={{ left: place.x, top: place.y }}
      className="fixed z-50 max-h-[calc(100vh-1rem)] w-60 overflow-y-auto rounded-xl border border-line bg-paper p-1 text-sm text-ink shadow-xl">
      {reactions ? (
        <div role="group" className="mb-1 flex justify-around border-b border-line px-1 pb-1">
          {REACTIONS.map((emoji) => {
            const pressed = reactions.given.includes(emoji);
            return (
              <button key={emoji} type="button" role="menuitemcheckbox" aria-checked={pressed} aria-label={emoji}
                onClick={() => act(() => reactions.toggle(emoji))} onPointerMove={followPointer}
                className={cn('rounded-lg px-3 py-1.5 text-xl outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand', pressed && 'bg-brand-fill')}>
                {emoji}
              </button>
            );
          })}
        </div>
      ) : null}
      {entries.map((entry) => (
        <button key={entry.key} type="button" role="menuitem" onClick={() => act(entry.run)} onPointerMove={followPointer}
          className={cn('flex w-full items-center gap-2 rounded-lg px-3 py-1.5 text-left outline-none focus:bg-track',
            entry.danger && 'text-danger')}>
          {entry.icon}
          <span className="truncate">{entry.label}</span>
        </button>
      ))}
    </div>
  );
}
