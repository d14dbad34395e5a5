// The settings data of one space: what every tab shares, loaded when the screen opens and again
// after each change. Lists only the owner's tabs show are read for the owner only. A load that
// fails keeps what was shown and says so; it never reads as empty lists.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import { isMissingFeature } from '../backend/errors';
import { checkPicture } from './pictureFile';
import {
  accountOf,
  normalizeHandle,
  type AccountRow,
  type AgentRow,
  type DeviceRow,
  type GrantRow,
  type MemoryRow,
  type RunnerRow,
  type RuntimeRow,
  type WatchRow,
} from './settingsRows';

export interface SettingsLists {
  runtimes: RuntimeRow[];
  runners: RunnerRow[];
  memories: MemoryRow[];
  devices: DeviceRow[];
  grants: GrantRow[];
  watches: WatchRow[];
}

export interface SettingsOperations {
  saveAccount(fields: Partial<Omit<AccountRow, 'id'>>): Promise<void>;
  saveFamily(fields: Record<string, unknown>): Promise<void>;
  saveAgent(agent: AgentRow): Promise<AgentRow>;
  archiveAgent(agentId: string): Promise<void>;
  restoreAgent(agentId: string): Promise<void>;
  deleteAgent(agentId: string): Promise<void>;
  revokeGrant(grantId: string): Promise<void>;
  stopWatch(watchId: string): Promise<void>;
  saveRuntime(runtime: Partial<RuntimeRow> & Pick<RuntimeRow, 'name' | 'kind'>): Promise<void>;
  removeRuntime(runtimeId: string): Promise<void>;
  uploadPicture(file: File): Promise<string>;
  addMemory(agentId: string, content: string, importance?: number): Promise<void>;
  removeMemory(memoryId: string): Promise<void>;
}

export interface SettingsData extends SettingsOperations {
  /** The signed-in user's account; null until first read. */
  account: AccountRow | null;
  /** The owner's lists; null until first read, and always for anyone else. */
  lists: SettingsLists | null;
  loading: boolean;
  /** The last load's failure, while what is shown is older than it. */
  failure: unknown;
  reload(): Promise<void>;
}

interface Answer<T> {
  data: T | null;
  error: unknown;
}

/** The rows of a read; a table or column this back end lacks reads as none, any other failure throws. */
async function rows<T>(query: PromiseLike<Answer<T[]>>): Promise<T[]> {
  const { data, error } = await query;
  if (error) {
    if (isMissingFeature(error)) return [];
    throw error;
  }
  return data ?? [];
}

function passOn<T>({ data, error }: Answer<T>): T | null {
  if (error) throw error;
  return data;
}

async function readAccount(client: BackendClient, me: string): Promise<AccountRow> {
  return accountOf(passOn(await client.from('accounts').select('*').eq('id', me).maybeSingle()), me);
}

async function readOwnerLists(client: BackendClient, spaceId: string): Promise<SettingsLists> {
  const [runtimes, runners, memories, devices, agentIds] = await Promise.all([
    rows<RuntimeRow>(client.from('runtimes').select('*').eq('family_id', spaceId).order('created_at')),
    rows<RunnerRow>(client.from('runners').select('*').eq('family_id', spaceId).order('name')),
    rows<MemoryRow>(client.from('agent_memories').select('*').eq('active', true).order('importance', { ascending: false })),
    rows<DeviceRow>(client.from('devices').select('*').order('last_seen_at', { ascending: false })),
    rows<{ id: string }>(client.from('agents').select('id').eq('family_id', spaceId)),
  ]);
  const ours = new Set(agentIds.map((agent) => agent.id));
  const grants = (await rows<GrantRow>(client.from('agent_grants').select('*').is('revoked_at', null).order('created_at', { ascending: false }))).filter(
    (grant) => ours.has(grant.agent_id),
  );
  const tagIds = [...new Set(grants.filter((grant) => grant.kind === 'tag').map((grant) => grant.target))];
  const tags = tagIds.length ? await rows<{ id: string; name: string; renamed_name: string | null }>(client.from('tags').select('id, name, renamed_name').in('id', tagIds)) : [];
  const tagLabel = new Map(tags.map((tag) => [tag.id, tag.renamed_name || tag.name]));
  const watches = await rows<WatchRow>(
    client
      .from('agent_watches')
      .select('id, agent_id, conversation_id, what, next_at, every, active, last_fired_at')
      .eq('active', true)
      .eq('family_id', spaceId)
      .order('next_at'),
  );
  return {
    runtimes,
    runners,
    memories: memories.filter((memory) => ours.has(memory.agent_id)),
    devices,
    grants: grants.map((grant) => (grant.kind === 'tag' ? { ...grant, label: tagLabel.get(grant.target) ?? null } : grant)),
    watches,
  };
}

interface SettingsDataInput {
  client: BackendClient;
  spaceId: string | null;
  me: string | null;
  isOwner: boolean;
  /** Reloads the space data, after changes the rest of the page shows. */
  onChange: () => Promise<void> | void;
}

export function useSettingsData({ client, spaceId, me, isOwner, onChange }: SettingsDataInput): SettingsData {
  const [account, setAccount] = useState<AccountRow | null>(null);
  const [lists, setLists] = useState<SettingsLists | null>(null);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState<unknown>(null);
  const generation = useRef(0);
  const listsNow = useRef<SettingsLists | null>(null);
  listsNow.current = lists;

  const reload = useCallback(async () => {
    if (!me) return;
    const mine = ++generation.current;
    const current = () => mine === generation.current;
    setLoading(true);
    // The account shows as soon as it is read; the owner's lists take a few reads more.
    const account = readAccount(client, me).then((row) => current() && setAccount(row));
    const ownerLists = isOwner && spaceId ? readOwnerLists(client, spaceId).then((next) => current() && setLists(next)) : Promise.resolve();
    const results = await Promise.allSettled([account, ownerLists]);
    if (!current()) return;
    const failed = results.find((result): result is PromiseRejectedResult => result.status === 'rejected');
    if (failed) console.error('settings data', failed.reason);
    setFailure(failed ? failed.reason : null);
    setLoading(false);
  }, [client, spaceId, me, isOwner]);

  useEffect(() => {
    // A new space or user starts from nothing rather than showing another space's rows.
    setLists(null);
    setFailure(null);
    void reload();
    return () => {
      generation.current++;
    };
  }, [reload]);

  const changed = useCallback(async () => {
    await onChange();
  }, [onChange]);

  const needSpace = () => {
    if (!spaceId) throw new Error('no family');
    return spaceId;
  };

  const operations: SettingsOperations = {
    async saveAccount(fields) {
      if (!me) throw new Error('not signed in');
      passOn(await client.from('accounts').upsert({ id: me, ...fields }));
      setAccount((was) => ({ ...accountOf(was, me), ...fields }));
    },
    async saveFamily(fields) {
      const id = needSpace();
      const changedRows = passOn(await client.from('families').update(fields).eq('id', id).select('id'));
      // A refused update changes no row and reports no error: say so rather than "Saved.".
      if (!changedRows?.length) throw new Error('only the owner changes the space');
      await changed();
    },
    async saveAgent(agent) {
      const family_id = needSpace();
      const row = { ...agent, family_id, handle: normalizeHandle(agent.handle) };
      const query = row.id ? client.from('agents').update(row).eq('id', row.id) : client.from('agents').insert(row);
      const saved = passOn(await query.select().single()) as AgentRow;
      await changed();
      return saved;
    },
    async archiveAgent(agentId) {
      passOn(await client.rpc('archive_agent', { p_agent_id: agentId }));
      await Promise.all([changed(), reload()]);
    },
    async restoreAgent(agentId) {
      passOn(await client.rpc('restore_agent', { p_agent_id: agentId }));
      await Promise.all([changed(), reload()]);
    },
    async deleteAgent(agentId) {
      passOn(await client.rpc('delete_agent', { p_agent_id: agentId }));
      await Promise.all([changed(), reload()]);
    },
    async revokeGrant(grantId) {
      passOn(await client.from('agent_grants').update({ revoked_at: new Date().toISOString() }).eq('id', grantId));
      await reload();
    },
    async stopWatch(watchId) {
      passOn(await client.from('agent_watches').update({ active: false }).eq('id', watchId));
      await reload();
    },
    async saveRuntime(runtime) {
      const family_id = needSpace();
      const first = (listsNow.current?.runtimes.length ?? 0) === 0;
      const row = { ...runtime, family_id };
      const saved = passOn(
        await (row.id ? client.from('runtimes').update(row).eq('id', row.id) : client.from('runtimes').insert(row)).select('id').single(),
      ) as { id: string } | null;
      if (!row.id && first && saved) {
        passOn(await client.from('agents').update({ runtime_id: saved.id }).eq('family_id', family_id).is('runtime_id', null));
        await changed();
      }
      await reload();
    },
    async removeRuntime(runtimeId) {
      passOn(await client.from('runtimes').delete().eq('id', runtimeId));
      await reload();
    },
    async uploadPicture(file) {
      if (!me) throw new Error('not signed in');
      const { type, extension } = await checkPicture(file);
      const path = `${me}/${crypto.randomUUID()}.${extension}`;
      passOn(await client.storage.from('avatars').upload(path, file, { contentType: type }));
      return client.storage.from('avatars').getPublicUrl(path).data.publicUrl;
    },
    async addMemory(agentId, content, importance = 7) {
      passOn(await client.from('agent_memories').insert({ agent_id: agentId, content, importance }));
      await reload();
    },
    async removeMemory(memoryId) {
      passOn(await client.from('agent_memories').update({ active: false }).eq('id', memoryId));
      await reload();
    },
  };

  return { account, lists, loading, failure, reload, ...operations };
}
