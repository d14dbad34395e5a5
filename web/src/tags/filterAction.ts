// What a click on a tag does to the tags selected: open it alone, add it, or take it out.
import type { TagItem } from '../app/navigation';
import { fill, type Texts } from '../texts';

export type FilterAction = 'open' | 'add' | 'remove';

export interface FilterChoice {
  action: FilterAction;
  selection: TagItem[];
  title: string;
}

export interface FilterOptions {
  /** Several tags may be selected (the tag list is owned). */
  several?: boolean;
  /** Cmd, Ctrl or Alt held during the click. */
  modifier?: boolean;
  /** The title of "open", when the place names it otherwise (a thread's bar). */
  openTitle?: string;
}

export function filterAction(tag: TagItem, selected: readonly TagItem[], texts: Texts, options: FilterOptions = {}): FilterChoice {
  const { several = true, modifier = false } = options;
  const inside = selected.some((t) => t.id === tag.id);
  const alone = selected.length === 1 && inside;
  let action: FilterAction;
  if (!several || selected.length === 0) action = 'open';
  else if (modifier) action = inside ? 'remove' : 'add';
  else action = alone ? 'remove' : 'open';
  const selection = action === 'open' ? [tag] : action === 'add' ? [...selected, tag] : selected.filter((t) => t.id !== tag.id);
  const main = {
    open: options.openTitle ?? fill(texts.findAbout, { tag: tag.name }),
    add: fill(texts.tagAddToFilter, { tag: tag.name }),
    remove: fill(texts.tagRemoveFromFilter, { tag: tag.name }),
  }[action];
  let hint = '';
  if (several && selected.length > 0) hint = inside ? (selected.length > 1 ? texts.tagKeyRemoves : '') : texts.tagKeyAdds;
  return { action, selection, title: hint ? `${main} · ${hint}` : main };
}
