import type { Id, Space } from '../backend/records';
import type { MenuItem } from '../menu/ContextMenu';

export interface SpaceMenuInput {
  spaces: readonly Space[];
  shown: Id | null;
  unread: Readonly<Record<Id, number>>;
  newSpace: string;
  choose(spaceId: Id): void;
  openNewSpace(): void;
}

/** One radio item per space (its unread sum unless shown), then "New space". */
export function spaceMenuItems({ spaces, shown, unread, newSpace, choose, openNewSpace }: SpaceMenuInput): MenuItem[] {
  const items: MenuItem[] = spaces.map((space) => ({
    label: space.name,
    checked: space.id === shown,
    badge: space.id === shown ? undefined : unread[space.id] || undefined,
    action: () => {
      if (space.id !== shown) choose(space.id);
    },
  }));
  items.push({ label: newSpace, action: openNewSpace, separated: spaces.length > 0 });
  return items;
}
