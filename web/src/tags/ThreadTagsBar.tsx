// A strip of tag chips with their counts: a thread's tags, or the tags found with a feed's tag.
// A long press on a chip acts as a click with Cmd or Ctrl held.
import { X } from 'lucide-react';
import type { TagItem } from '../app/navigation';
import type { Tag } from '../backend/records';
import type { Texts } from '../texts';
import { filterAction } from './filterAction';
import { tagItem } from './tagItems';
import { TagChip } from './TagChip';

export interface ThreadTagsBarProps {
  tags: readonly Tag[];
  selected: readonly TagItem[];
  label: string;
  /** The title of "open" in this place. */
  openTitle?(tag: TagItem): string;
  onSelect(selection: TagItem[]): void;
  /** Offered when something is selected: empties the selection. */
  onClear?: () => void;
  texts: Texts;
}

export function ThreadTagsBar({ tags, selected, label, openTitle, onSelect, onClear, texts }: ThreadTagsBarProps) {
  if (tags.length === 0) return null;
  return (
    <div role="group" aria-label={label} className="flex items-center gap-1.5 overflow-x-auto border-b border-line bg-paper px-4 py-1.5">
      {tags.map(tagItem).map((tag) => {
        const options = { several: true, openTitle: openTitle?.(tag) };
        return (
          <TagChip key={tag.id} name={tag.name} count={tag.message_count} selected={selected.some((t) => t.id === tag.id)}
            title={filterAction(tag, selected, texts, options).title}
            onClick={(event) => onSelect(filterAction(tag, selected, texts, { ...options, modifier: event.metaKey || event.ctrlKey || event.altKey }).selection)}
            onLongPress={() => onSelect(filterAction(tag, selected, texts, { ...options, modifier: true }).selection)} />
        );
      })}
      {onClear && selected.length > 0 ? (
        <button type="button" title={texts.threadTagsClose} aria-label={texts.threadTagsClose} onClick={onClear}
          className="ml-auto inline-flex size-7 shrink-0 items-center justify-center rounded-md text-ink-soft hover:bg-track hover:text-ink">
          <X className="size-4" />
        </button>
      ) : null}
    </div>
  );
}
