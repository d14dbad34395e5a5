// The context menus of the sidebar's rows, in their fixed order.
import type { Thread } from '../backend/records';
import type { MenuItem } from '../menu/ContextMenu';
import type { Texts } from '../texts';

export interface ThreadMenuInput {
  thread: Thread;
  texts: Texts;
  desktop: boolean;
  hasUnread: boolean;
  anyUnread: boolean;
  pinned: boolean;
  isOwner: boolean;
  personToPerson: boolean;
  actions: {
    openInNewWindow(): void;
    markRead(): void;
    markAllRead(): void;
    toggleFavourite(): void;
    rename(): void;
    members(): void;
    toggleMute(): void;
    archive(): void;
    remove(): void;
  };
}

export function threadMenuItems({ thread, texts, desktop, hasUnread, anyUnread, pinned, isOwner, personToPerson, actions }: ThreadMenuInput): MenuItem[] {
  const items: (MenuItem | false)[] = [
    desktop && { label: texts.openInNewWindow, action: actions.openInNewWindow },
    hasUnread && { label: texts.markRead, action: actions.markRead },
    anyUnread && { label: texts.markAllRead, action: actions.markAllRead },
    { label: pinned ? texts.removeFavourite : texts.addFavourite, action: actions.toggleFavourite },
    isOwner && thread.kind === 'group' && { label: texts.rename, action: actions.rename },
    isOwner && !personToPerson && { label: texts.members, action: actions.members },
    isOwner && { label: thread.muted ? texts.unmute : texts.mute, action: actions.toggleMute },
    isOwner && { label: texts.archiveThread, action: actions.archive },
    isOwner && { label: texts.deleteThread, action: actions.remove, danger: true },
  ];
  return items.filter((item): item is MenuItem => item !== false);
}

export function agentMenuItems(texts: Texts, addFavourite: () => void): MenuItem[] {
  return [{ label: texts.addFavourite, action: addFavourite }];
}
