// The rows the settings read and write, as the settings use them.
import type { Account, Agent, AgentGrant, AgentWatch } from '../backend/records';

export type { AgentMemory as MemoryRow, Device as DeviceRow, Runner as RunnerRow, Runtime as RuntimeRow } from '../backend/records';

/** The signed-in user's account with every setting the settings show read out. */
export interface AccountRow extends Account {
  first_name: string | null;
  last_name: string | null;
  notifications: boolean;
  show_move_provenance: boolean;
}

/** A grant in force; a tag grant's `label` is its tag as shown (its rename, else its name). */
export type GrantRow = AgentGrant & { label?: string | null };

/** A watch in force, as the settings read it. */
export type WatchRow = Omit<AgentWatch, 'family_id' | 'card_message_id'>;

/** An agent as the settings save it: every column, the id only once it exists. */
export type AgentRow = Partial<Agent> & { handle: string };

/** An account without a row: no names, notifications on, no style, moved-from lines shown. */
export function accountOf(row: Partial<Account> | null | undefined, id = ''): AccountRow {
  return {
    ...row,
    id: row?.id ?? id,
    first_name: row?.first_name ?? null,
    last_name: row?.last_name ?? null,
    notifications: row?.notifications !== false,
    style: row?.style ?? null,
    show_move_provenance: row?.show_move_provenance !== false,
  };
}

/** `agents.handle`: lower case, only a-z, 0-9, "_" and "-". */
export function normalizeHandle(handle: string): string {
  return handle.toLowerCase().replace(/[^a-z0-9_-]/g, '');
}
