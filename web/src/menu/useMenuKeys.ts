// The keys of an open menu, taken as a desktop menu takes them.
import { useRef, type KeyboardEvent } from 'react';
import { NOTHING_TYPED, typeAhead } from '../kit/typeahead';

const ITEMS = '[role="menuitem"], [role="menuitemcheckbox"], [role="menuitemradio"]';
const TEXT_FIELD = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';

/** The steps of the arrow keys; the ones across only where a menu also runs across. */
const DOWN_UP: Record<string, number> = { ArrowDown: 1, ArrowUp: -1 };
const ACROSS: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1 };

/** The menu's items, in order. */
export function menuItems(menu: Element | null): HTMLElement[] {
  return [...(menu?.querySelectorAll<HTMLElement>(ITEMS) ?? [])];
}

function isOff(item: HTMLElement): boolean {
  return item.matches(':disabled, [aria-disabled="true"]');
}

/** The item that takes the focus when the menu opens. */
export function firstItem(menu: Element | null): HTMLElement | undefined {
  return menuItems(menu).find((item) => !isOff(item));
}

/** What an item reads as, which is what type-ahead matches. */
function itemText(item: HTMLElement): string {
  return item.getAttribute('aria-label') ?? item.textContent ?? '';
}

/**
 * The item an arrow, Home or End moves to among `count` items, wrapping round and skipping
 * disabled ones; null for any other key or when no item can take the focus.
 */
export function menuMove(key: string, at: number, count: number, isDisabled: (index: number) => boolean, across: boolean): number | null {
  const enabled = [...Array(count).keys()].filter((index) => !isDisabled(index));
  if (enabled.length === 0) return null;
  if (key === 'Home') return enabled[0];
  if (key === 'End') return enabled[enabled.length - 1];
  const step = DOWN_UP[key] ?? (across ? ACROSS[key] : undefined);
  if (!step) return null;
  const from = enabled.indexOf(at);
  if (from < 0) return step > 0 ? enabled[0] : enabled[enabled.length - 1];
  return enabled[(from + step + enabled.length) % enabled.length];
}

interface MenuKeysSetup {
  close: () => void;
  /** Left and Right move too, as in a menu whose first items stand in a row. */
  across?: boolean;
}

/**
 * The key handler for a `menu` element: the arrows, Home and End move the focus, typed letters
 * move it to the next item starting with them, Escape closes the menu alone (not the dialog or
 * sheet it was opened from), and Tab closes it. A text field inside keeps its own keys.
 */
export function useMenuKeys({ close, across = false }: MenuKeysSetup) {
  const typed = useRef(NOTHING_TYPED);
  return (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
      return;
    }
    if (event.key === 'Tab') {
      event.preventDefault();
      close();
      return;
    }
    if ((event.target as Element).closest?.(TEXT_FIELD)) return;
    const items = menuItems(event.currentTarget);
    const at = items.indexOf(document.activeElement as HTMLElement);
    const isDisabled = (index: number) => isOff(items[index]);
    const moved = menuMove(event.key, at, items.length, isDisabled, across);
    if (moved !== null) {
      event.preventDefault();
      items[moved].focus();
      return;
    }
    const step = typeAhead(typed.current, event, Date.now(), at, items.map(itemText), isDisabled);
    if (!step) return;
    // Also keeps a Space typed within a prefix from pressing the item.
    event.preventDefault();
    typed.current = step.typed;
    if (step.index >= 0 && step.index !== at) items[step.index].focus();
  };
}
