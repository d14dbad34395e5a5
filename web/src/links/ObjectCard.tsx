// The one card layout of outside objects (Notion pages, CRM contacts, documents and segments):
// a source line with the system's logo, chips, an optional face, the heading, a detail line, an
// excerpt that unfolds, and actions along the bottom. The whole card opens the object.
import { useLayoutEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import type { Texts } from '../texts';
import { onLinkClick } from './openLink';

export interface ObjectChip {
  label: string;
  title?: string;
}

export interface ObjectCardProps {
  /** The object's address: where the card opens when nothing else takes the click. */
  href: string;
  logo: ReactNode;
  source: string;
  badge?: ReactNode;
  chips?: readonly ObjectChip[];
  face?: ReactNode;
  heading: string;
  detail?: string | null;
  excerpt?: string | null;
  actions?: ReactNode;
  /** Opens the object's own sheet (given only when a sheet layer can show it). */
  openSheet?: (() => void) | null;
  /** The card's own way to open the object, before the link rule. */
  open?: (() => void) | null;
  /** The card's title when it opens outside. */
  outsideTitle: string;
  kind: string;
  texts: Texts;
}

/** Whether a clamped element hides some of its text; asked again when its size changes. */
function useIsCut(folded: boolean) {
  const heading = useRef<HTMLElement>(null);
  const excerpt = useRef<HTMLElement>(null);
  const [cut, setCut] = useState(false);
  useLayoutEffect(() => {
    const elements = [heading.current, excerpt.current].filter((e): e is HTMLElement => !!e);
    const measure = () => folded && setCut(elements.some((e) => e.scrollHeight > e.clientHeight + 1));
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    for (const element of elements) observer.observe(element);
    return () => observer.disconnect();
  }, [folded]);
  return { heading, excerpt, cut };
}

export function ObjectCard(props: ObjectCardProps) {
  const { href, logo, source, badge, chips = [], face, heading, detail, excerpt, actions, openSheet, open, outsideTitle, kind, texts } = props;
  const [folded, setFolded] = useState(true);
  const measured = useIsCut(folded);
  const onClick = (event: MouseEvent) => {
    if (openSheet) {
      event.preventDefault();
      openSheet();
    } else if (open) {
      event.preventDefault();
      open();
    } else {
      onLinkClick(event, href);
    }
  };
  return (
    <div data-object-card={kind}
      className="group/card relative w-full overflow-hidden rounded-lg border border-line bg-paper text-left text-ink shadow-sm focus-within:border-brand/50 hover:border-brand/50">
      <div className="flex items-start gap-2 px-3 pt-2.5">
        <div className="flex min-w-0 flex-1 items-center gap-1.5 text-xs text-ink-faint">
          <span aria-hidden className="inline-flex size-4 shrink-0 items-center justify-center">{logo}</span>
          <span className="truncate font-medium">{source}</span>
          {badge}
        </div>
        {chips.length ? (
          <div className="flex min-w-0 max-w-[60%] flex-wrap justify-end gap-1">
            {chips.map((chip, i) => (
              <span key={`${chip.label}-${i}`} title={chip.title}
                className="max-w-full truncate rounded-full bg-track px-2 py-0.5 text-[11px] font-medium leading-4 text-ink-soft">
                {chip.label}
              </span>
            ))}
          </div>
        ) : null}
      </div>
      <div className="flex gap-3 px-3 pb-2.5 pt-1.5">
        {face ? <div className="shrink-0 pt-0.5">{face}</div> : null}
        <div className="min-w-0 flex-1">
          <a ref={measured.heading as React.RefObject<HTMLAnchorElement>} href={href} target="_blank" rel="noopener noreferrer"
            title={openSheet ? texts.openHere : outsideTitle} onClick={onClick}
            className={cn('block text-sm font-semibold leading-5 outline-none after:absolute after:inset-0 after:rounded-lg focus-visible:after:outline-2 focus-visible:after:outline-offset-[-2px] focus-visible:after:outline-brand', folded && 'line-clamp-2')}>
            {heading}
          </a>
          {detail ? <div className="mt-0.5 truncate text-xs text-ink-soft">{detail}</div> : null}
          {excerpt ? (
            <p ref={measured.excerpt as React.RefObject<HTMLParagraphElement>}
              className={cn('mt-1 text-xs leading-4 text-ink-soft', folded ? 'line-clamp-2' : 'whitespace-pre-line')}>
              {excerpt}
            </p>
          ) : null}
          {measured.cut || !folded ? (
            <button type="button" onClick={() => setFolded((was) => !was)}
              className="relative z-10 mt-1 rounded text-xs font-medium text-brand outline-none hover:underline focus-visible:ring-2 focus-visible:ring-brand">
              {folded ? texts.readMore : texts.showLess}
            </button>
          ) : null}
        </div>
      </div>
      {actions ? <div className="relative z-10 flex flex-wrap items-center gap-1 border-t border-line px-2 py-1.5">{actions}</div> : null}
    </div>
  );
}

/** A small action along the bottom of an object card: a link or a button. */
export function CardAction({ icon, label, title, href, onClick }: { icon: ReactNode; label: string; title?: string; href?: string; onClick?: () => void }) {
  const style = 'inline-flex h-7 items-center gap-1.5 rounded-md px-2 text-xs font-medium text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand';
  if (href) {
    return (
      <a href={href} title={title ?? label} className={style} onClick={(event) => onLinkClick(event, href)}>
        {icon}
        {label}
      </a>
    );
  }
  return (
    <button type="button" title={title ?? label} className={style} onClick={onClick}>
      {icon}
      {label}
    </button>
  );
}
