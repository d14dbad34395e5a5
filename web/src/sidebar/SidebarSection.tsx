import type { ReactNode } from 'react';
import { ChevronDown, ChevronRight, Star } from 'lucide-react';
import { fill, type Texts } from '../texts';
import { UnreadBadge } from './SidebarRow';

export interface SidebarSectionProps {
  title: string;
  star?: boolean;
  folded: boolean;
  onToggleFold(): void;
  /** The unread sum shown while folded (not muted rows only). */
  foldedUnread: number;
  /** Rows hidden by the collapse, and the number of all rows. */
  hidden: boolean;
  expanded: boolean;
  total: number;
  onToggleShowAll(): void;
  texts: Texts;
  /** A header action on the right (the tags' "Every tag"). */
  action?: ReactNode;
  children: ReactNode;
}

export function SidebarSection(props: SidebarSectionProps) {
  const { title, folded, texts } = props;
  const Arrow = folded ? ChevronRight : ChevronDown;
  const tip = fill(folded ? texts.unfoldSection : texts.foldSection, { section: title });
  return (
    <section className="mt-2" aria-label={title}>
      <div className="flex items-center gap-1 px-2">
        <button
          type="button"
          onClick={props.onToggleFold}
          title={tip}
          aria-expanded={!folded}
          className="flex min-w-0 flex-1 items-center gap-1 rounded-md px-1 py-1 text-left text-[11px] font-semibold uppercase tracking-wide text-ink-faint outline-none hover:text-ink focus-visible:ring-2 focus-visible:ring-brand"
        >
          <Arrow aria-hidden className="size-3.5 shrink-0" />
          {props.star ? <Star aria-hidden className="size-3.5 shrink-0" /> : null}
          <span className="truncate">{title}</span>
        </button>
        {folded && props.foldedUnread > 0 ? <UnreadBadge count={props.foldedUnread} muted={false} texts={texts} /> : null}
        {props.action}
      </div>
      {folded ? null : (
        <>
          <ul className="mt-0.5 flex flex-col gap-px px-1.5">{props.children}</ul>
          {props.hidden || (props.expanded && props.total > 7) ? (
            <button
              type="button"
              onClick={props.onToggleShowAll}
              className="ml-3.5 mt-0.5 rounded-md px-1.5 py-1 text-xs font-medium text-brand hover:bg-track focus-visible:ring-2 focus-visible:ring-brand outline-none"
            >
              {props.hidden ? fill(texts.showAll, { n: props.total }) : texts.showLess}
            </button>
          ) : null}
        </>
      )}
    </section>
  );
}
