// The message search as a live list: null while it runs, [] when nothing is asked.
import { useCallback, useEffect, useState } from 'react';
import { backend, type BackendClient } from '../backend/client';
import type { Id } from '../backend/records';
import { mentionRef, parseCrmObject } from '../crm/crmObject';
import { withEveryTag, type SearchAnswer, type SearchHit } from './searchRules';

export const SEARCH_WAIT_MS = 250;
export const SEARCH_LIMIT = 100;
export const MENTIONS_LIMIT = 50;

// A read that fails is the answer 'failed', never an empty list: "no message names it" would be untrue.
async function search(client: BackendClient, spaceId: Id, tagIds: readonly Id[], query: string, favourites: boolean): Promise<SearchAnswer> {
  const params: Record<string, unknown> = { p_family_id: spaceId, p_tag_id: tagIds[0] ?? null, p_query: query || null, p_limit: SEARCH_LIMIT };
  if (favourites) params.p_favourites = true;
  const { data, error } = await client.rpc('search_messages', params);
  if (error) {
    console.error('search', error);
    return 'failed';
  }
  const hits = (data ?? []) as SearchHit[];
  const others = tagIds.slice(1);
  if (others.length === 0 || hits.length === 0) return hits;
  const rows = await client.from('message_tags').select('message_id, tag_id').in('message_id', hits.map((h) => h.message_id)).in('tag_id', others);
  if (rows.error) {
    console.error('search', rows.error);
    return 'failed';
  }
  return withEveryTag(hits, (rows.data ?? []) as { message_id: Id; tag_id: Id }[], others);
}

export function useSearch(spaceId: Id | null, tagIds: readonly Id[], query: string, favourites: boolean, client: BackendClient = backend()): SearchAnswer | null {
  const words = query.trim();
  const idle = !spaceId || (!words && !favourites);
  const tagKey = tagIds.join(',');
  const key = `${spaceId}|${tagKey}|${favourites}|${words}`;
  // An answer counts only for the inputs it was asked with.
  const [answer, setAnswer] = useState<{ key: string; hits: SearchAnswer } | null>(null);
  useEffect(() => {
    if (idle) return;
    let current = true;
    const timer = setTimeout(() => {
      void search(client, spaceId!, tagKey ? tagKey.split(',') : [], words, favourites).then((hits) => current && setAnswer({ key, hits }));
    }, words ? SEARCH_WAIT_MS : 0);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [idle, key, spaceId, tagKey, words, favourites, client]);
  if (idle) return [];
  return answer?.key === key ? answer.hits : null;
}

/**
 * The messages that name a CRM object: `hits` null while the first read runs. A read that fails
 * sets `failed` and keeps the rows already shown: a refused read is never "no message names it".
 */
export interface Mentions {
  hits: SearchHit[] | null;
  failed: boolean;
  retry(): void;
}

export function useMentions(spaceId: Id | null, address: string | null, client: BackendClient = backend()): Mentions {
  const object = address ? parseCrmObject(address) : null;
  const ref = object ? mentionRef(object) : null;
  const key = ref && spaceId ? `${spaceId}|${ref.objectKind}|${ref.objectId}` : '';
  const [read, setRead] = useState<{ key: string; hits: SearchHit[] | null; failed: boolean }>({ key: '', hits: [], failed: false });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!key) return;
    const [family, kind, id] = key.split('|');
    // Another object starts empty; a retry keeps what the last answer showed.
    setRead((was) => ({ key, hits: was.key === key ? was.hits : null, failed: false }));
    let current = true;
    void client.rpc('mentions_of', { p_family_id: family, p_system: 'tamo', p_object_kind: kind, p_object_id: id, p_limit: MENTIONS_LIMIT }).then(
      ({ data, error }) => {
        if (!current) return;
        if (error) console.error('mentions_of', error);
        setRead((was) => (error ? { ...was, failed: true } : { key, hits: (data ?? []) as SearchHit[], failed: false }));
      },
      (error: unknown) => {
        if (!current) return;
        console.error('mentions_of', error);
        setRead((was) => ({ ...was, failed: true }));
      },
    );
    return () => {
      current = false;
    };
  }, [key, attempt, client]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  if (!key) return { hits: [], failed: false, retry };
  return read.key === key ? { hits: read.hits, failed: read.failed, retry } : { hits: null, failed: false, retry };
}
