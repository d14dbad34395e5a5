// The frame of a feed screen: a header (mark, title, actions, search, close) above the content,
// inside the sheet layer.
import type { ReactNode } from 'react';
import { Hash, Search, Star, X } from 'lucide-react';
import type { Id } from '../backend/records';
import { cn } from '../kit/cn';
import { previewHostsOf } from '../links/hosts';
import { SheetLayer } from '../sheets/SheetLayer';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';

export interface FeedFrameProps {
  mark: 'tag' | 'star';
  title: ReactNode;
  label: string;
  actions?: ReactNode;
  searchLabel: string;
  closeLabel: string;
  onSearch(): void;
  onClose(): void;
  space: SpaceState;
  texts: Texts;
  titleOf(threadId: Id): string | null;
  openAt(threadId: Id, messageId: Id): void;
  children: ReactNode;
}

export function FeedFrame(props: FeedFrameProps) {
  const { space, texts } = props;
  const Mark = props.mark === 'tag' ? Hash : Star;
  return (
    <SheetLayer previewHosts={previewHostsOf(space.family?.settings)} texts={texts}
      mentions={space.family ? { spaceId: space.family.id, agents: space.agents, titleOf: props.titleOf, openAt: props.openAt } : null}>
      <section aria-label={props.label} className="flex min-h-0 min-w-0 flex-1 flex-col bg-bg">
        <header className="flex min-h-14 items-center gap-2 border-b border-line bg-paper px-4 py-2">
          <span aria-hidden className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-brand-fill text-brand-deep">
            <Mark className={cn('size-4', props.mark === 'star' && 'fill-current')} />
          </span>
          <div className="min-w-0 flex-1">{props.title}</div>
          {props.actions}
          <IconButton label={props.searchLabel} onClick={props.onSearch}><Search className="size-4" /></IconButton>
          <IconButton label={props.closeLabel} onClick={props.onClose}><X className="size-4" /></IconButton>
        </header>
        {props.children}
      </section>
    </SheetLayer>
  );
}

export function IconButton({ label, onClick, children, pressed, disabled, className }: { label: string; onClick(): void; children: ReactNode; pressed?: boolean; disabled?: boolean; className?: string }) {
  return (
    <button type="button" title={label} aria-label={label} aria-pressed={pressed} onClick={onClick} disabled={disabled}
      className={cn('inline-flex size-8 shrink-0 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-50',
        pressed && 'bg-brand-fill text-brand-deep', className)}>
      {children}
    </button>
  );
}
