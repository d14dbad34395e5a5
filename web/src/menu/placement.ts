// Where a floating menu stands, and when it becomes a bottom sheet.

export const NARROW_WIDTH = 640;
export const MENU_LEFT_MARGIN = 8;
export const MENU_RIGHT_MARGIN = 220;
export const MENU_ITEM_HEIGHT = 40;
export const MENU_PADDING = 16;
export const SHEET_CLOSE_SWIPE = 60;

export interface Point {
  x: number;
  y: number;
}

/** Kept 8 pixels from the left edge and 220 from the right, and raised until its items fit. */
export function menuPosition(point: Point, items: number, viewport: { width: number; height: number }): Point {
  const x = Math.max(MENU_LEFT_MARGIN, Math.min(point.x, viewport.width - MENU_RIGHT_MARGIN));
  const y = Math.max(MENU_LEFT_MARGIN, Math.min(point.y, viewport.height - (items * MENU_ITEM_HEIGHT + MENU_PADDING)));
  return { x, y };
}

export function isNarrow(width: number = typeof window === 'undefined' ? 1024 : window.innerWidth): boolean {
  return width < NARROW_WIDTH;
}

/**
 * The box moved up and left, as little as it takes, so that all of it stands inside the window
 * with `margin` to spare; a box larger than the window keeps its top left corner in.
 */
export function keptInside(at: Point, size: { width: number; height: number }, viewport: { width: number; height: number }, margin = MENU_LEFT_MARGIN): Point {
  const x = Math.max(margin, Math.min(at.x, viewport.width - size.width - margin));
  const y = Math.max(margin, Math.min(at.y, viewport.height - size.height - margin));
  return { x, y };
}
