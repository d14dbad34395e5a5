// A full-window panel over the screen: a dimmed backdrop and a dialog with a header (title,
// actions, close) above its content. Escape or a press on the backdrop closes it; Tab stays
// inside it; the focus goes back where it was when it closes.
import { createContext, useContext, useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';

export interface SheetAction {
  label: string;
  /** The button's title, when it says more than the label. */
  title?: string;
  icon: ReactNode;
  run(): void;
}

export interface SheetProps {
  title: string;
  actions?: SheetAction[];
  closeLabel: string;
  onClose(): void;
  children: ReactNode;
}

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select, textarea, iframe, video[controls], [tabindex]:not([tabindex="-1"])';

/** Tab from the last control goes to the first, Shift+Tab from the first to the last. */
function keepFocusInside(box: HTMLElement, event: KeyboardEvent): void {
  const controls = [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
  if (controls.length === 0) {
    event.preventDefault();
    return;
  }
  const first = controls[0];
  const last = controls[controls.length - 1];
  const at = document.activeElement;
  if (event.shiftKey && (at === first || at === box)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && at === last) {
    event.preventDefault();
    first.focus();
  }
}

/** How deep a sheet sits: one opened over another is drawn inside its content. */
const Depth = createContext(0);
/** The open sheets; the deepest holds the focus. */
const openSheets: { depth: number; box: HTMLElement }[] = [];
const topSheet = () => openSheets.reduce<(typeof openSheets)[number] | null>((top, s) => (!top || s.depth >= top.depth ? s : top), null);

export function Sheet({ title, actions = [], closeLabel, onClose, children }: SheetProps) {
  const box = useRef<HTMLDivElement>(null);
  const opener = useRef<Element | null>(null);
  const depth = useContext(Depth);
  useEffect(() => {
    opener.current = document.activeElement;
    const self = box.current ? { depth, box: box.current } : null;
    if (self) openSheets.push(self);
    box.current?.focus();
    // Focus that leaves for the screen behind (Tab out of a framed page, a click through) comes
    // back to the top sheet; a dialog or menu opened over the sheets keeps it.
    const keep = (event: FocusEvent) => {
      const target = event.target as Element | null;
      if (!self || topSheet() !== self || !target || self.box.contains(target) || target.closest?.('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]')) return;
      self.box.focus();
    };
    document.addEventListener('focusin', keep);
    return () => {
      document.removeEventListener('focusin', keep);
      if (self) openSheets.splice(openSheets.indexOf(self), 1);
      const back = opener.current as HTMLElement | null;
      if (back?.isConnected) back.focus?.();
    };
  }, []);
  return createPortal(
    <div className="fixed inset-0 z-50 flex items-stretch justify-center bg-black/40 p-0 sm:p-6"
      onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={box} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}
        onKeyDown={(event) => {
          // A sheet opened over this one is drawn elsewhere in the document: its keys are its own.
          if (!box.current?.contains(event.target as Node)) return;
          if (event.key === 'Tab') keepFocusInside(box.current, event);
          if (event.key !== 'Escape') return;
          // Only the top sheet closes.
          event.stopPropagation();
          event.preventDefault();
          onClose();
        }}
        className="relative flex min-h-0 w-full max-w-5xl flex-col overflow-hidden bg-paper shadow-2xl outline-none sm:rounded-2xl sm:border sm:border-line">
        <header className="flex min-h-12 items-center gap-2 border-b border-line px-4 py-2">
          <h2 className="min-w-0 flex-1 truncate text-sm font-semibold text-ink">{title}</h2>
          {actions.map((action) => (
            <button key={action.label} type="button" title={action.title ?? action.label} aria-label={action.label} onClick={action.run}
              className="inline-flex h-8 items-center gap-1.5 rounded-md px-2 text-sm text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
              {action.icon}
              <span className="hidden sm:inline">{action.label}</span>
            </button>
          ))}
          <button type="button" title={closeLabel} aria-label={closeLabel} onClick={onClose}
            className="inline-flex size-8 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
            <X className="size-4" />
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto"><Depth.Provider value={depth + 1}>{children}</Depth.Provider></div>
        <button type="button" onClick={onClose}
          className="absolute bottom-4 left-1/2 inline-flex -translate-x-1/2 items-center gap-1.5 rounded-full bg-ink px-4 py-2 text-sm font-medium text-paper shadow-lg sm:hidden">
          <X aria-hidden className="size-4" />
          {closeLabel}
        </button>
      </div>
    </div>,
    document.body,
  );
}
