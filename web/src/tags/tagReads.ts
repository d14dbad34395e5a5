// Reads of tags other than the space's list: by slugs, by a linked CRM object, a link's tags,
// the tags of a thread or found with a tag, the tag objects, and one tag's row.
import { useEffect, useRef, useState } from 'react';
import { backend, type BackendClient } from '../backend/client';
import { isMissingFeature } from '../backend/errors';
import type { Id, Tag, TagObject } from '../backend/records';
import type { TagItem } from '../app/navigation';
import { mentionRef, parseCrmObject } from '../crm/crmObject';
import { tagItem } from './tagItems';
import { parseTagLink, type TagView } from './tagLinks';
import { readTagRows } from './tagRows';
import { ACTIVITY_WAIT_MS } from './TagState';

const ITEM_COLUMNS = 'id, name, renamed_name, slug, message_count';

// A value with a quote, comma, bracket or backslash is no slug, and would change the list filter.
const LISTABLE = /^[^",()\\]+$/;

/** The tags of these slugs, in the slugs' order; slugs without a tag are dropped. */
export async function tagsBySlugs(spaceId: Id, slugs: readonly string[], client: BackendClient = backend()): Promise<TagItem[]> {
  const asked = slugs.filter((s) => LISTABLE.test(s));
  if (asked.length === 0) return [];
  const { data, error } = await client.from('tags').select(ITEM_COLUMNS).eq('family_id', spaceId).in('slug', asked);
  if (error) throw error;
  const rows = (data ?? []) as Tag[];
  return asked.flatMap((slug) => {
    const row = rows.find((r) => r.slug === slug);
    return row ? [tagItem(row)] : [];
  });
}

/** The tags linked to a CRM object, the most used first. */
export async function tagsOfObject(spaceId: Id, address: string, client: BackendClient = backend()): Promise<TagItem[]> {
  const object = parseCrmObject(address);
  if (!object) return [];
  const ref = mentionRef(object);
  const links = await client.from('tag_objects').select('tag_id').eq('family_id', spaceId).eq('system', ref.system)
    .eq('object_kind', ref.objectKind).eq('object_id', ref.objectId);
  if (links.error) throw links.error;
  const ids = [...new Set(((links.data ?? []) as { tag_id: Id }[]).map((r) => r.tag_id))];
  if (ids.length === 0) return [];
  const { data, error } = await client.from('tags').select(ITEM_COLUMNS).eq('family_id', spaceId).in('id', ids);
  if (error) throw error;
  return ((data ?? []) as Tag[]).map(tagItem).sort((a, b) => (b.message_count ?? 0) - (a.message_count ?? 0));
}

/** A tag link's tags and view; null when the text is no tag link. */
export async function resolveTagLink(spaceId: Id, text: string, client: BackendClient = backend()): Promise<{ tags: TagItem[]; view: TagView } | null> {
  const link = parseTagLink(text);
  if (!link) return null;
  const tags = link.object ? await tagsOfObject(spaceId, link.object, client) : await tagsBySlugs(spaceId, link.slugs, client);
  return { tags, view: link.view };
}

/**
 * The space's tag objects by tag id (the last row read wins); null without the table. Any other
 * error is thrown: a refused read must not pass for a space whose tags link nothing.
 */
export async function tagObjects(spaceId: Id, client: BackendClient = backend()): Promise<Map<Id, TagObject> | null> {
  const { data, error } = await client.from('tag_objects').select('tag_id, system, object_kind, object_id, url').eq('family_id', spaceId);
  if (error && isMissingFeature(error)) return null;
  if (error) throw error;
  return new Map(((data ?? []) as TagObject[]).map((row) => [row.tag_id, row]));
}

/** One tag's row, with its level when the back end keeps levels; null on any other error. */
export async function oneTagRow(tagId: Id, client: BackendClient = backend()): Promise<Tag | null> {
  const answer = await readTagRows('confidentiality', (columns) => client.from('tags').select(columns).eq('id', tagId).limit(1).maybeSingle());
  if (answer.error) return null;
  return (answer.data as Tag | null) ?? null;
}

/**
 * A small list read by a procedure (a thread's tags, the tags found with a tag): emptied and read
 * on a change of its id, read again a moment after the activity moves; a back end without the
 * procedure switches it off for the life of the screen, other errors keep what was shown.
 */
export function useSmallTagList(procedure: 'thread_tags' | 'related_tags', id: Id | null, activity: string | null, client: BackendClient = backend()): Tag[] {
  const [tags, setTags] = useState<Tag[]>([]);
  const off = useRef(false);
  const ticket = useRef(0);
  const seen = useRef<{ id: Id | null; activity: string | null } | null>(null);
  useEffect(() => {
    const before = seen.current;
    seen.current = { id, activity };
    if (!id || off.current) return setTags([]);
    const fresh = !before || before.id !== id;
    if (fresh) setTags([]);
    const read = async () => {
      const mine = ++ticket.current;
      const params = procedure === 'thread_tags' ? { p_conversation_id: id, p_limit: 20 } : { p_tag_id: id, p_limit: 12 };
      const { data, error } = await client.rpc(procedure, params);
      if (mine !== ticket.current) return;
      if (error && isMissingFeature(error)) {
        off.current = true;
        return setTags([]);
      }
      if (error) return console.error(procedure, error);
      setTags((data ?? []) as Tag[]);
    };
    if (fresh) {
      void read();
      return;
    }
    const timer = setTimeout(() => void read(), ACTIVITY_WAIT_MS);
    return () => clearTimeout(timer);
  }, [procedure, id, activity, client]);
  return off.current ? [] : tags;
}
