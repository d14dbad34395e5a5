// What the settings take from the space data, and what every tab's pane is given.
import type { BackendClient } from '../backend/client';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import type { SettingsData } from './SettingsData';
import type { SpaceRoles } from './SpaceRoles';
import type { SettingsTab } from './tabs';

/** The part of the space data the settings read and call. */
export type SettingsSpace = Pick<
  SpaceState,
  | 'me' | 'families' | 'family' | 'isOwner' | 'agents' | 'conversations' | 'members' | 'people' | 'openable' | 'reload' | 'chooseFamily' | 'openPersonThread' | 'createThread'
  | 'updateThread' | 'setMembers' | 'setGroupPeople' | 'deleteThread' | 'archiveThread' | 'restoreThread'
>;

export interface PaneProps {
  client: BackendClient;
  texts: Texts;
  space: SettingsSpace;
  data: SettingsData;
  /** The screen's roles: asked of the back end only when the user is not the owner. */
  roles: SpaceRoles;
  email: string;
  /** An agent's id for the agents tab, a person's key for the people tab. */
  focus: string | null;
  showTab(tab: SettingsTab): void;
  openThread(threadId: string): void;
  /** Creates (or finds) the direct thread with an agent and leaves the settings onto it. */
  openAgentThread(agentId: string): void;
  /** Reloads the space data. */
  onChange(): Promise<void>;
}
