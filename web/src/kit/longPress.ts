// A long press on a touch screen or with a pen: held still for a moment, it does what a
// right-click or a modified click does with a mouse, and the click that ends it does nothing.
import { useEffect, useRef, type MouseEvent, type PointerEvent, type TouchEvent } from 'react';

export const LONG_PRESS_MS = 450;
export const LONG_PRESS_SLOP_PX = 10;

export interface PressPoint {
  x: number;
  y: number;
}

/** A press that moved this far is a scroll or a drag, not a long press. */
export const pressMoved = (from: PressPoint, to: PressPoint) => Math.hypot(to.x - from.x, to.y - from.y) > LONG_PRESS_SLOP_PX;

/** Mice have their right button: only fingers and pens press long. */
export const pressesLong = (pointerType: string) => pointerType === 'touch' || pointerType === 'pen';

export interface LongPressHandlers {
  onPointerDown(event: PointerEvent): void;
  onPointerMove(event: PointerEvent): void;
  onPointerUp(): void;
  onPointerCancel(): void;
  onTouchEnd(event: TouchEvent): void;
  onClickCapture(event: MouseEvent): void;
  onContextMenu(event: MouseEvent): void;
}

export function useLongPress(onLongPress: ((at: PressPoint) => void) | undefined): LongPressHandlers {
  const held = useRef<{ at: PressPoint; timer: ReturnType<typeof setTimeout> } | null>(null);
  const fired = useRef(false);
  const newest = useRef(onLongPress);
  newest.current = onLongPress;
  const drop = () => {
    if (held.current) clearTimeout(held.current.timer);
    held.current = null;
  };
  useEffect(() => drop, []);
  return {
    onPointerDown(event) {
      drop();
      fired.current = false;
      if (!newest.current || !pressesLong(event.pointerType)) return;
      const at = { x: event.clientX, y: event.clientY };
      const timer = setTimeout(() => {
        held.current = null;
        fired.current = true;
        newest.current?.(at);
      }, LONG_PRESS_MS);
      held.current = { at, timer };
    },
    onPointerMove(event) {
      if (held.current && pressMoved(held.current.at, { x: event.clientX, y: event.clientY })) drop();
    },
    onPointerUp: drop,
    onPointerCancel: drop,
    // The mouse events a browser makes up after a touch would land outside what the press opened
    // (and close it): a fired press ends the touch there.
    onTouchEnd(event) {
      if (fired.current) event.preventDefault();
    },
    onClickCapture(event) {
      if (!fired.current) return;
      fired.current = false;
      event.preventDefault();
      event.stopPropagation();
    },
    // A browser that answers a long touch with its menu does so about when the press fires: the
    // press fires then, once, and the browser's menu stays closed.
    onContextMenu(event) {
      const press = held.current;
      if (press) {
        drop();
        fired.current = true;
        newest.current?.(press.at);
      }
      if (fired.current) event.preventDefault();
    },
  };
}
