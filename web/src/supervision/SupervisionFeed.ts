// The newest messages of the watched threads, read again whenever the threads or the search
// change, with live inserts on top while nothing is searched. An insert that comes while a read
// is on its way is kept and merged with that read's answer by id; a failed read keeps the
// entries shown and says so.
import { useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import { mergeFeed, searchPattern, type FeedMessage } from './supervisionRules';

const COLUMNS = 'id,conversation_id,sender_kind,sender_id,kind,body,transcript,card,created_at';
const SEARCH_DELAY_MS = 250;

export interface FeedState {
  messages: FeedMessage[];
  loading: boolean;
  failure: unknown;
}

export function useSupervisionFeed(client: BackendClient, threadIds: readonly string[], search: string, limit = 100): FeedState {
  const [state, setState] = useState<FeedState>({ messages: [], loading: true, failure: null });
  const key = threadIds.join(',');
  const pattern = searchPattern(search);
  const messagesNow = useRef(state.messages);
  messagesNow.current = state.messages;

  useEffect(() => {
    const ids = key ? key.split(',') : [];
    const watched = new Set(ids);
    if (ids.length === 0) {
      setState({ messages: [], loading: false, failure: null });
      return;
    }
    let live = true;
    let loading = true;
    const arrived: FeedMessage[] = [];
    setState((was) => ({ ...was, loading: true }));

    const onInsert = (message: FeedMessage) => {
      if (!live || !watched.has(message.conversation_id)) return;
      if (loading) {
        arrived.push(message);
        return;
      }
      if (messagesNow.current.some((shown) => shown.id === message.id)) return;
      setState((was) => ({ ...was, messages: mergeFeed([[message], was.messages], limit) }));
    };
    const channel = pattern
      ? null
      : client
          .channel('supervision')
          .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages' }, (change) => onInsert(change.new as FeedMessage))
          .subscribe();

    const read = async () => {
      let query = client.from('messages').select(COLUMNS).in('conversation_id', ids);
      if (pattern) query = query.or(`body.ilike.${pattern},transcript.ilike.${pattern}`);
      const { data, error } = await query.order('created_at', { ascending: false }).limit(limit);
      if (!live) return;
      loading = false;
      if (error) {
        console.error('supervision feed', error);
        setState((was) => ({ messages: mergeFeed([arrived, was.messages], limit), loading: false, failure: error }));
        return;
      }
      setState({ messages: mergeFeed([(data ?? []) as FeedMessage[], arrived], limit), loading: false, failure: null });
    };
    const timer = setTimeout(() => void read(), pattern ? SEARCH_DELAY_MS : 0);

    return () => {
      live = false;
      clearTimeout(timer);
      if (channel) void client.removeChannel(channel);
    };
  }, [client, key, pattern, limit]);

  return state;
}

export interface WeekState<T> {
  rows: T[];
  ok: boolean;
}

/** One remote call read once when enabled; a failure reads as not available. */
export function useOnce<T>(call: () => PromiseLike<{ data: unknown; error: unknown }>, enabled: boolean, key: string): WeekState<T> {
  const [state, setState] = useState<WeekState<T>>({ rows: [], ok: false });
  useEffect(() => {
    let live = true;
    if (!enabled) {
      setState({ rows: [], ok: false });
      return;
    }
    void Promise.resolve(call()).then(({ data, error }) => {
      if (live) setState({ rows: error ? [] : ((data as T[] | null) ?? []), ok: !error });
    });
    return () => {
      live = false;
    };
  }, [enabled, key]); // eslint-disable-line react-hooks/exhaustive-deps
  return state;
}
