// The sidebar's tags: chips that open, add to or narrow the feed, and the owner's menu on each.
import { useRef, useState, type MouseEvent } from 'react';
import type { SidebarTagsProps } from '../app/screenProps';
import type { TagItem, TagScreen } from '../app/navigation';
import { ContextMenu, type MenuItem } from '../menu/ContextMenu';
import type { Point } from '../menu/placement';
import { SidebarSection } from '../sidebar/SidebarSection';
import { fill } from '../texts';
import { filterAction } from './filterAction';
import { tagItem } from './tagItems';
import { TagChip } from './TagChip';
import { useTagState } from './TagState';

export const CHIPS_SHOWN = 20;

/** The chips shown: the first 20 and any selected one beyond, or all of at most 21. */
export function shownChips<T extends { id: string }>(tags: readonly T[], selected: readonly { id: string }[], showAll: boolean): T[] {
  if (showAll || tags.length <= CHIPS_SHOWN + 1) return [...tags];
  return tags.filter((t, i) => i < CHIPS_SHOWN || selected.some((s) => s.id === t.id));
}

/** The tags a screen has selected (a feed's or a search's; none for the manager). */
export const selectedTags = (screen: TagScreen | null): TagItem[] => (screen && !screen.manage ? screen.tags : []);

export const feedScreen = (tags: TagItem[]): TagScreen | null => (tags.length ? { tags, favourites: false, words: false, manage: false } : null);

export function SidebarTags(props: SidebarTagsProps) {
  const { space, texts, nav, tagScreen } = props;
  const state = useTagState(space);
  const [menu, setMenu] = useState<{ tag: TagItem; at: Point } | null>(null);
  const [renaming, setRenaming] = useState<TagItem | null>(null);
  const owner = space.isOwner;
  const owned = state.owned;
  const items = state.tags.map(tagItem);
  const selected = selectedTags(tagScreen);
  const manage = owned ? (
    <button type="button" onClick={() => nav.setTagScreen({ tags: [], favourites: false, words: false, manage: true })}
      className="shrink-0 rounded-md px-1.5 py-1 text-xs font-medium text-brand outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand">
      {texts.manageTags}
    </button>
  ) : null;
  if (items.length === 0 && !manage) return null;

  const click = (tag: TagItem, event: MouseEvent) => {
    const choice = filterAction(tag, selected, texts, { several: owned, modifier: event.metaKey || event.ctrlKey || event.altKey });
    nav.setTagScreen(feedScreen(choice.selection));
  };

  const logged = (what: string, work: Promise<unknown>) => void work.catch((error) => console.error(what, error));

  const menuItems = (tag: TagItem): MenuItem[] => {
    const out: MenuItem[] = [];
    const inside = selected.some((t) => t.id === tag.id);
    if (owned && selected.length > 0 && !(inside && selected.length === 1)) {
      const choice = filterAction(tag, selected, texts, { several: true, modifier: true });
      out.push({ label: fill(inside ? texts.tagRemoveFromFilter : texts.tagAddToFilter, { tag: tag.name }), action: () => nav.setTagScreen(feedScreen(choice.selection)) });
    }
    // Changing a tag is the owner's.
    if (!owner) return out;
    out.push({ label: texts.rename, action: () => setRenaming(tag) });
    if (owned) out.push({ label: tag.pinned ? texts.unpinTag : texts.pinTag, action: () => logged('pin tag', state.pin(tag.id, !tag.pinned)) });
    // A back end whose rows carry no `hidden` cannot hide a tag.
    if (state.tags.some((t) => t.id === tag.id && 'hidden' in t)) out.push({
      label: texts.hideTag,
      danger: true,
      action: () => {
        if (inside) nav.setTagScreen(feedScreen(selected.filter((t) => t.id !== tag.id)));
        logged('hide tag', state.hide(tag.id));
      },
    });
    return out;
  };

  const openMenuAt = (tag: TagItem, at: Point) => {
    if (menuItems(tag).length) setMenu({ tag, at });
  };
  const openMenu = (tag: TagItem, event: MouseEvent) => {
    event.preventDefault();
    openMenuAt(tag, { x: event.clientX, y: event.clientY });
  };

  const chips = shownChips(items, selected, props.showAll);
  return (
    <SidebarSection title={texts.tags} folded={props.folded} onToggleFold={props.onToggleFold} foldedUnread={0}
      hidden={!props.showAll && items.length > CHIPS_SHOWN + 1} expanded={props.showAll && items.length > CHIPS_SHOWN + 1}
      total={items.length} onToggleShowAll={props.onToggleShowAll} texts={texts} action={manage}>
      <li className="flex flex-wrap gap-1 px-1.5 py-1" data-testid="sidebar-tags">
        {chips.map((tag) =>
          renaming?.id === tag.id ? (
            <RenameField key={tag.id} name={tag.name} label={texts.rename}
              onDone={(text) => {
                setRenaming(null);
                if (text !== null && text !== tag.name) logged('rename tag', state.rename(tag.id, text));
              }} />
          ) : (
            <TagChip key={tag.id} name={tag.name} selected={selected.some((t) => t.id === tag.id)}
              title={filterAction(tag, selected, texts, { several: owned }).title}
              onClick={(event) => click(tag, event)} onContextMenu={(event) => openMenu(tag, event)} onLongPress={(at) => openMenuAt(tag, at)} />
          ),
        )}
      </li>
      {menu ? <ContextMenu point={menu.at} items={menuItems(menu.tag)} close={() => setMenu(null)} /> : null}
    </SidebarSection>
  );
}

/** A field in place of a name: Enter answers the text, Escape or leaving answers null. */
export function RenameField({ name, label, onDone, className }: { name: string; label: string; onDone(text: string | null): void; className?: string }) {
  const [text, setText] = useState(name);
  const done = useRef(false);
  const finish = (value: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(value);
  };
  return (
    <input autoFocus value={text} aria-label={label} onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(text);
        if (event.key === 'Escape') {
          event.stopPropagation();
          finish(null);
        }
      }}
      onBlur={() => finish(null)}
      className={className ?? 'h-7 w-40 rounded-full border border-brand bg-paper px-2.5 text-xs text-ink outline-none'} />
  );
}
