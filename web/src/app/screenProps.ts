// The inputs the shell gives each screen it mounts by name (see screens.tsx). Every screen also
// gets the space data, the texts and the shell's navigation; anything else it needs it reads or
// builds itself from these.
import type { Id, Message, Thread } from '../backend/records';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import type { FocusMessage, ShellNavigation, TagItem, TagScreen, ThreadDialogRequest } from './navigation';

export interface ScreenBase {
  space: SpaceState;
  texts: Texts;
  nav: ShellNavigation;
  /** The user's favourite message ids and the way to add or remove one. */
  favourites: ReadonlySet<Id>;
  toggleFavourite(messageId: Id): Promise<void>;
  /** The signed-in user's e-mail address (else the phone number). */
  account: string;
}

export interface ThreadViewProps extends ScreenBase {
  thread: Thread;
  /** The threads the shell works with (not archived, not pending archive). */
  threads: Thread[];
  focus: FocusMessage | null;
  /** A draft for the composer from a new-thread link; call `onSeedUsed` once it is taken. */
  seed: string | null;
  onSeedUsed(): void;
  fullScreen: boolean;
  fullScreenKeyLabel: string;
  /** The account's `show_move_provenance`. */
  showMovedFrom: boolean;
  /** Whether the thread is one of the user's favourites (pinned). */
  favouriteThread: boolean;
  /** The thread view tells which agents are typing, for the sidebar's faces. */
  onTyping(agentIds: Id[]): void;
}

export interface ThreadDialogProps extends ScreenBase {
  request: Exclude<ThreadDialogRequest, { kind: 'delete' }>;
  onClose(): void;
}

export interface DeleteThreadDialogProps extends ScreenBase {
  threadId: Id;
  offerArchive: boolean;
  /** Archive instead (the shell's archive with undo). */
  onArchive(threadId: Id): void;
  onDeleted(threadId: Id): void;
  onClose(): void;
}

export interface ForwardDialogProps extends ScreenBase {
  mode: 'forward' | 'move';
  message: Message;
  authorName: string;
  onClose(): void;
}

export interface TagScreenProps extends ScreenBase {
  screen: TagScreen;
  tags: TagItem[];
  threads: Thread[];
  onClose(): void;
}

export interface SettingsScreenProps extends ScreenBase {
  /** The tab to open on ("" or null: the first) and an agent id or person key to focus. */
  initialTab: string | null;
  focus: string | null;
  onTab(tab: string): void;
  onClose(): void;
}

export interface SidebarTagsProps extends ScreenBase {
  threads: Thread[];
  tagScreen: TagScreen | null;
  folded: boolean;
  onToggleFold(): void;
  showAll: boolean;
  onToggleShowAll(): void;
}

export interface SpaceDialogProps extends ScreenBase {
  /** The first space: no cancel; afterwards the settings open on "models". */
  first: boolean;
  onClose(): void;
  onCreated(): void;
}

export interface OnboardingProps extends ScreenBase {
  onClose(): void;
}

export interface NamePromptProps extends ScreenBase {
  onDone(): void;
}
