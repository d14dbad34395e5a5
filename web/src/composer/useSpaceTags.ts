// The space's tags as the composer needs them: the list the "#" picker offers, whether this back
// end keeps owners' tags (only then does a hashtag make one), and making a tag by its name.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import type { Tag } from '../backend/records';

export const TAGS_LIMIT = 40;
export const TAGS_REREAD_MS = 1500;

/** Names written as hashtags that no tag of the list carries yet. */
export function newHashtags(names: readonly string[], tags: readonly Pick<Tag, 'name' | 'renamed_name'>[]): string[] {
  const known = new Set(tags.flatMap((t) => [t.name, t.renamed_name ?? '']).filter(Boolean).map((n) => n.toLocaleLowerCase()));
  return names.filter((n) => !known.has(n.toLocaleLowerCase()));
}

export function useSpaceTags(client: BackendClient, spaceId: string | null, activityMark: string | null, enabled: boolean) {
  const [tags, setTags] = useState<Tag[]>([]);
  const [owned, setOwned] = useState(false);
  const current = useRef(spaceId);
  current.current = spaceId;

  const read = useCallback(async (space: string) => {
    const { data, error } = await client.rpc('list_tags', { p_family_id: space, p_limit: TAGS_LIMIT });
    if (error || current.current !== space) return;
    const rows = (data ?? []) as Tag[];
    setTags(rows);
    if (rows.length) setOwned(rows[0].pinned !== undefined);
    else {
      const probe = await client.from('tags').select('pinned').eq('family_id', space).limit(1);
      if (current.current === space) setOwned(!probe.error);
    }
  }, [client]);

  useEffect(() => {
    setTags([]);
    setOwned(false);
    if (enabled && spaceId) void read(spaceId).catch(() => {});
  }, [enabled, spaceId, read]);

  const seenMark = useRef(activityMark);
  useEffect(() => {
    if (seenMark.current === activityMark) return;
    seenMark.current = activityMark;
    if (!enabled || !spaceId) return;
    const wait = setTimeout(() => void read(spaceId).catch(() => {}), TAGS_REREAD_MS);
    return () => clearTimeout(wait);
  }, [activityMark, enabled, spaceId, read]);

  const create = useCallback(async (name: string) => {
    if (!spaceId || !name.trim()) return null;
    const { data, error } = await client.rpc('create_tag', { p_family_id: spaceId, p_name: name });
    if (error) throw error;
    await read(spaceId).catch(() => {});
    return (data as Tag | null) ?? null;
  }, [client, spaceId, read]);

  return { tags, owned, create };
}
