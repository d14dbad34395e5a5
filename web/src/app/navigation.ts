// What one window shows, and the ways the screens ask the shell to show something else.
import type { Id, Message, Tag } from '../backend/records';

export type View = 'chat' | 'settings';

/** A tag as the tag screens carry it. */
export type TagItem = Pick<Tag, 'id' | 'name' | 'slug'> & Partial<Pick<Tag, 'renamed_name' | 'message_count' | 'pinned' | 'hidden' | 'kind'>>;

/** What replaces the thread in the main pane; null when none. */
export interface TagScreen {
  tags: TagItem[];
  favourites: boolean;
  /** The message search. */
  words: boolean;
  /** The tags manager. */
  manage: boolean;
  view?: 'messages' | 'cards';
}

export interface FocusMessage {
  conversationId: Id;
  messageId: Id;
}

export type ThreadDialogRequest =
  | { kind: 'new' }
  | { kind: 'rename'; threadId: Id }
  | { kind: 'members'; threadId: Id }
  | { kind: 'delete'; threadId: Id; offerArchive: boolean };

/** The shell's navigation, handed to every screen it mounts. */
export interface ShellNavigation {
  openThread(threadId: Id): void;
  openMessage(threadId: Id, messageId: Id): void;
  closeThread(): void;
  /** Opens the settings on a tab (the first when none) with an optional agent or person focus. */
  openSettings(tab?: string | null, focus?: string | null): void;
  closeSettings(): void;
  setTagScreen(screen: TagScreen | null): void;
  openDialog(dialog: ThreadDialogRequest): void;
  closeDialog(): void;
  forward(message: Message, authorName: string): void;
  move(message: Message): void;
  toggleFullScreen(): void;
  openNewSpace(): void;
}
