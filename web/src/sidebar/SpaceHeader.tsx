import { ChevronDown, Search, SquarePen } from 'lucide-react';
import type { MouseEvent } from 'react';
import { SpacePicture } from '../brand/SpacePicture';
import type { Texts } from '../texts';
import type { Point } from '../menu/placement';

export interface SpaceHeaderProps {
  name: string;
  picture: string | null | undefined;
  texts: Texts;
  onSearch(): void;
  onNewThread(): void;
  /** The space switcher, once a space is shown; it opens at the given point. */
  onSwitcher?: (at: Point) => void;
  switcherOpen?: boolean;
  otherSpacesUnread: boolean;
}

const iconButton = 'inline-flex size-8 shrink-0 items-center justify-center rounded-md text-ink-soft hover:bg-track hover:text-ink';

export function SpaceHeader({ name, picture, texts, onSearch, onNewThread, onSwitcher, switcherOpen, otherSpacesUnread }: SpaceHeaderProps) {
  const face = (
    <>
      <SpacePicture picture={picture} size={18} />
      <span className="min-w-0 truncate text-[15px] font-semibold text-ink">{name}</span>
    </>
  );
  const open = (event: MouseEvent<HTMLButtonElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    onSwitcher?.({ x: rect.left, y: rect.bottom + 4 });
  };
  return (
    <div className="flex h-14 shrink-0 items-center gap-1 border-b border-line px-2">
      {onSwitcher ? (
        <button
          type="button"
          onClick={open}
          aria-label={texts.spaces}
          title={texts.spaces}
          aria-haspopup="menu"
          aria-expanded={switcherOpen ?? false}
          className="flex min-w-0 flex-1 items-center gap-2 rounded-md px-2 py-1.5 text-left hover:bg-track"
        >
          {face}
          <ChevronDown aria-hidden className="size-4 shrink-0 text-ink-faint" />
          {otherSpacesUnread ? <span aria-hidden data-testid="spaces-unread" className="size-2 shrink-0 rounded-full bg-brand" /> : null}
        </button>
      ) : (
        <div className="flex min-w-0 flex-1 items-center gap-2 px-2 py-1.5">{face}</div>
      )}
      <button type="button" className={iconButton} onClick={onSearch} aria-label={texts.searchMessages} title={texts.searchMessages}>
        <Search aria-hidden className="size-4" />
      </button>
      <button type="button" className={iconButton} onClick={onNewThread} aria-label={texts.newThread} title={texts.newThread}>
        <SquarePen aria-hidden className="size-4" />
      </button>
    </div>
  );
}
