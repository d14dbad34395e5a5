// The signed-in user's current space as every screen sees it, with the operations that change it.
import type { Agent, Id, Message, Person, RuntimeSummary, Runner, Space, Thread, ThreadMember, ThreadPatch } from '../backend/records';

export interface SpaceData {
  /** The signed-in user's id; null before sign-in. */
  me: Id | null;
  /** Every space the user belongs to, oldest first. */
  families: Space[];
  family: Space | null;
  /** The user belongs to no space (the space-birth dialog then shows). */
  noFamily: boolean;
  isOwner: boolean;
  /** The current space's agents, by first name. */
  agents: Agent[];
  /** The current space's threads, newest `last_message_at` first, threads without one last. */
  conversations: Thread[];
  /** The membership rows of those threads only. */
  members: ThreadMember[];
  runners: Runner[];
  runtimes: RuntimeSummary[];
  people: Person[];
  /** Who the user may open a direct thread with. */
  openable: Person[];
  /** Thread id to its number of unread messages. */
  unread: Record<Id, number>;
  /** Space id to the unread sum of its threads that are not muted. */
  spaceUnread: Record<Id, number>;
  invitationRefused: string | null;
  /** True until the first data (cached or fetched) is shown. */
  loading: boolean;
}

export interface SpaceBirthForm {
  name: string;
  agentFirstName: string;
  instructions: string;
}

/** Where a forward or a move goes. */
export type MessageTarget = { conversationId: Id } | { personId: Id } | { agentId: Id };

export interface ForwardedCopy {
  id: Id;
  conversation_id: Id;
  forwarded_from: Id | null;
}

export interface SpaceOperations {
  reload(): Promise<void>;
  chooseFamily(spaceId: Id): Promise<void>;
  createFamily(form: SpaceBirthForm): Promise<void>;
  /** With one agent and no force, the existing direct thread with it is answered. */
  createThread(agentIds: Id[], title: string | null, forceGroup?: boolean, face?: unknown): Promise<Id>;
  openPersonThread(accountId: Id): Promise<Id>;
  updateThread(threadId: Id, patch: ThreadPatch): Promise<void>;
  setMembers(threadId: Id, agentIds: Id[]): Promise<void>;
  setGroupPeople(threadId: Id, accountIds: Id[]): Promise<void>;
  deleteThread(threadId: Id): Promise<void>;
  archiveThread(threadId: Id): Promise<void>;
  restoreThread(threadId: Id): Promise<void>;
  /** One thread, or with none given every thread that has unread messages. */
  markRead(threadId?: Id): Promise<void>;
  setPinned(threadId: Id, pinned: boolean): Promise<void>;
  /** Gives the dragged thread the target's place and pinned state. */
  moveThread(draggedId: Id, targetId: Id): Promise<void>;
  forwardMessage(message: Message, authorName: string, fromLabel: string, target: MessageTarget, note: string): Promise<ForwardedCopy>;
  moveMessage(message: Message, target: MessageTarget): Promise<{ conversation_id: Id }>;
  signOut(): Promise<void>;
  deleteAccount(): Promise<void>;
}

export type SpaceState = SpaceData & SpaceOperations;

export function emptySpaceData(me: Id | null = null): SpaceData {
  return {
    me,
    families: [],
    family: null,
    noFamily: false,
    isOwner: false,
    agents: [],
    conversations: [],
    members: [],
    runners: [],
    runtimes: [],
    people: [],
    openable: [],
    unread: {},
    spaceUnread: {},
    invitationRefused: null,
    loading: true,
  };
}
