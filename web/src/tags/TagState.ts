// The space's tag list and the owner's actions on it. One store per space, shared by the sidebar,
// the feeds and the manager; the list is read again a moment after the space's activity moves.
import { useEffect, useSyncExternalStore } from 'react';
import { backend, type BackendClient } from '../backend/client';
import type { Id, Tag } from '../backend/records';
import type { SpaceState } from '../space/types';
import type { TagLevel } from './tagItems';

export const TAG_LIST_LIMIT = 40;
export const ACTIVITY_WAIT_MS = 1500;

export interface TagSnapshot {
  tags: Tag[];
  /** This back end keeps owner-kept tags (pinned and the rest). */
  owned: boolean;
  loaded: boolean;
}

type Patch = Partial<Pick<Tag, 'renamed_name' | 'hidden' | 'pinned' | 'kind' | 'kind_by_owner' | 'confidentiality'>>;

/** A refusal the back end gave silently: an update that changed no row. */
export class TagRefused extends Error {}

export class TagStore {
  private snapshot: TagSnapshot = { tags: [], owned: false, loaded: false };
  private readonly listeners = new Set<() => void>();
  private reading = 0;
  private activity: string | null | undefined = undefined;
  private activityTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(readonly spaceId: Id | null, private readonly client: BackendClient = backend()) {}

  get = (): TagSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: Partial<TagSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...next };
    for (const listener of this.listeners) listener();
  }

  /** Reads the list again 1.5 s after the activity mark last changed (not when first seen). */
  noteActivity(mark: string | null): void {
    const first = this.activity === undefined;
    if (!first && mark === this.activity) return;
    this.activity = mark;
    if (first) return;
    if (this.activityTimer) clearTimeout(this.activityTimer);
    this.activityTimer = setTimeout(() => void this.reload(), ACTIVITY_WAIT_MS);
  }

  async reload(): Promise<void> {
    if (!this.spaceId) return this.set({ tags: [], loaded: true });
    const ticket = ++this.reading;
    const { data, error } = await this.client.rpc('list_tags', { p_family_id: this.spaceId, p_limit: TAG_LIST_LIMIT });
    if (ticket !== this.reading) return;
    if (error) {
      console.error('tags', error);
      return this.set({ loaded: true });
    }
    const tags = (data ?? []) as Tag[];
    let owned = tags.length > 0 && 'pinned' in tags[0];
    if (tags.length === 0) {
      const probe = await this.client.from('tags').select('pinned').eq('family_id', this.spaceId).limit(1);
      if (ticket !== this.reading) return;
      owned = !probe.error;
    }
    this.set({ tags, owned, loaded: true });
  }

  private async update(tag: Id, patch: Patch): Promise<void> {
    const { data, error } = await this.client.from('tags').update(patch).eq('id', tag).select('id');
    if (error) throw error;
    // Row security lets an update through that changes nothing: that is a refusal too.
    if (!data || data.length === 0) throw new TagRefused('the tag could not be changed');
  }

  private async changed(tag: Id, patch: Patch): Promise<void> {
    try {
      await this.update(tag, patch);
    } finally {
      await this.reload();
    }
  }

  rename = (tag: Id, text: string) => this.changed(tag, { renamed_name: text.trim() || null });
  restore = (tag: Id) => this.changed(tag, { hidden: false });
  pin = (tag: Id, yes: boolean) => this.changed(tag, { pinned: yes });
  setKind = (tag: Id, kind: string) => this.changed(tag, { kind, kind_by_owner: true });
  setLevel = (tag: Id, level: TagLevel) => this.changed(tag, { confidentiality: level });

  /** The tag leaves the list at once; a refusal puts it back where it was. */
  hide = async (tag: Id): Promise<void> => {
    const before = this.snapshot.tags;
    this.set({ tags: before.filter((t) => t.id !== tag) });
    try {
      await this.update(tag, { hidden: true });
    } catch (error) {
      if (this.snapshot.tags.every((t) => t.id !== tag)) this.set({ tags: before });
      throw error;
    }
    await this.reload();
  };

  /** Makes a tag by name (the name as typed); null without a space or a name. */
  create = async (name: string): Promise<Tag | null> => {
    if (!this.spaceId || !name.trim()) return null;
    const { data, error } = await this.client.rpc('create_tag', { p_family_id: this.spaceId, p_name: name });
    if (error) throw error;
    await this.reload();
    return (data as Tag | null) ?? null;
  };
}

const stores = new Map<string, TagStore>();

/** The one store of a space. */
export function tagStore(spaceId: Id | null): TagStore {
  const key = spaceId ?? '';
  let store = stores.get(key);
  if (!store) {
    store = new TagStore(spaceId);
    stores.set(key, store);
    void store.reload();
  }
  return store;
}

/** The activity mark: when the space's newest thread last moved. */
export const activityMark = (space: Pick<SpaceState, 'conversations'>) => space.conversations[0]?.last_message_at ?? null;

export type TagState = TagSnapshot & Pick<TagStore, 'rename' | 'hide' | 'restore' | 'pin' | 'setKind' | 'setLevel' | 'create'> & { reload(): Promise<void> };

export function useTagState(space: Pick<SpaceState, 'family' | 'conversations'>): TagState {
  const store = tagStore(space.family?.id ?? null);
  const snapshot = useSyncExternalStore(store.subscribe, store.get);
  const mark = activityMark(space);
  useEffect(() => store.noteActivity(mark), [store, mark]);
  return {
    ...snapshot,
    rename: store.rename, hide: store.hide, restore: store.restore, pin: store.pin,
    setKind: store.setKind, setLevel: store.setLevel, create: store.create, reload: () => store.reload(),
  };
}
