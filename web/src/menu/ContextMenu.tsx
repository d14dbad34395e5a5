import { Fragment, useEffect, useLayoutEffect, useRef, useState, type PointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { Check } from 'lucide-react';
import { cn } from '../kit/cn';
import { isNarrow, menuPosition, SHEET_CLOSE_SWIPE, type Point } from './placement';
import { firstItem, useMenuKeys } from './useMenuKeys';
import { useKeptInside } from './useKeptInside';

export interface MenuItem {
  label: string;
  action: () => void;
  checked?: boolean;
  badge?: number;
  danger?: boolean;
  separated?: boolean;
}

/** The item under the pointer takes the focus, so the pointer and the arrows light one item, not two. */
export function followPointer(event: PointerEvent<HTMLElement>) {
  if (event.pointerType !== 'touch' && document.activeElement !== event.currentTarget) event.currentTarget.focus();
}

export interface ContextMenuProps {
  point: Point;
  items: MenuItem[];
  close: () => void;
  title?: string;
}

/** The pop-up menu: a floating box at the point, or a bottom sheet on narrow windows. */
export function ContextMenu({ point, items, close, title }: ContextMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  const opener = useRef<Element | null>(null);
  const [swipe, setSwipe] = useState<{ start: number; offset: number } | null>(null);
  const sheet = !!title && isNarrow();
  const radio = items.some((item) => item.checked !== undefined);
  const at = useKeptInside(box, menuPosition(point, items.length, { width: window.innerWidth, height: window.innerHeight }));

  useLayoutEffect(() => {
    opener.current = document.activeElement;
    firstItem(box.current)?.focus();
    return () => {
      // Focus goes back where it was, when it is still on the page.
      const back = opener.current as HTMLElement | null;
      if (back?.isConnected) back.focus?.();
    };
  }, []);

  useEffect(() => {
    const outside = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) close();
    };
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        close();
      }
    };
    document.addEventListener('mousedown', outside);
    window.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', outside);
      window.removeEventListener('keydown', escape);
    };
  }, [close]);

  const choose = (item: MenuItem) => {
    close();
    item.action();
  };

  const onKeyDown = useMenuKeys({ close });

  const list = (
    <div role="menu" aria-label={title} aria-orientation="vertical" onKeyDown={onKeyDown} className={cn('flex flex-col', sheet ? 'py-1' : 'p-1')}>
      {items.map((item, i) => (
        <Fragment key={`${i}:${item.label}`}>
        {/* A rule between groups of items, as in the message menu. */}
        {item.separated ? <div role="separator" className={cn('my-1 border-t border-line', sheet ? 'mx-0' : '-mx-1')} /> : null}
        <button
          type="button"
          role={radio && item.checked !== undefined ? 'menuitemradio' : 'menuitem'}
          aria-checked={radio && item.checked !== undefined ? item.checked : undefined}
          tabIndex={-1}
          onClick={() => choose(item)}
          onPointerMove={followPointer}
          className={cn(
            'flex w-full items-center gap-2 px-3 text-left text-sm outline-none focus:bg-track',
            sheet ? 'min-h-11' : 'min-h-9 rounded-lg',
            item.danger ? 'text-danger' : 'text-ink',
          )}
        >
          {radio ? <span className="flex w-4 shrink-0 justify-center">{item.checked ? <Check aria-hidden className="size-4 text-brand" /> : null}</span> : null}
          <span className="min-w-0 flex-1 truncate">{item.label}</span>
          {item.badge ? <span className="rounded-full bg-brand-solid px-1.5 text-[11px] font-semibold leading-[18px] text-brand-on">{item.badge > 99 ? '99+' : item.badge}</span> : null}
        </button>
        </Fragment>
      ))}
    </div>
  );

  if (sheet) {
    const onPointerDown = (event: PointerEvent) => setSwipe({ start: event.clientY, offset: 0 });
    const onPointerMove = (event: PointerEvent) => swipe && setSwipe({ ...swipe, offset: Math.max(0, event.clientY - swipe.start) });
    const onPointerUp = () => {
      if (swipe && swipe.offset > SHEET_CLOSE_SWIPE) close();
      setSwipe(null);
    };
    return createPortal(
      <div className="fixed inset-0 z-50 bg-black/40">
        <div
          ref={box}
          className="absolute inset-x-0 bottom-0 rounded-t-2xl border-t border-line bg-paper pb-[max(0.5rem,env(safe-area-inset-bottom))] shadow-2xl"
          style={{ transform: swipe?.offset ? `translateY(${swipe.offset}px)` : undefined }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={() => setSwipe(null)}
        >
          <div aria-hidden className="mx-auto mb-1 mt-2 h-1 w-10 rounded-full bg-line" />
          <p className="px-4 pb-1 pt-1 text-xs font-semibold uppercase tracking-wide text-ink-faint">{title}</p>
          {list}
        </div>
      </div>,
      document.body,
    );
  }

  return createPortal(
    <div ref={box} className="fixed z-50 max-h-[calc(100vh-1rem)] min-w-[200px] max-w-[20rem] overflow-y-auto rounded-xl border border-line bg-paper shadow-xl" style={{ left: at.x, top: at.y }}>
      {list}
    </div>,
    document.body,
  );
}
