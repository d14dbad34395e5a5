// A message feed across threads: pages of 50 through `tag_feed` (or, on a back end without it,
// a direct read of the first tag's messages), newest page first, shown oldest first.
import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { backend, type BackendClient } from '../backend/client';
import { isMissingFeature, isOfflineError } from '../backend/errors';
import type { Id, Message, Reaction } from '../backend/records';
import { markOffline, markOnline } from '../connectivity';
import { FEED_PAGE, hasContent, mergePage, needsFeedFunction, pageCursor, selectionKey, type FeedCursor, type FeedSelection } from './feedRules';

export interface FeedSnapshot {
  messages: Message[] | null;
  available: boolean;
  more: boolean;
  loading: boolean;
  reactions: Reaction[];
}

type Row = Message & { message_tags?: unknown };

export class FeedState {
  private snapshot: FeedSnapshot = { messages: null, available: true, more: false, loading: false, reactions: [] };
  private readonly listeners = new Set<() => void>();
  private cursor: FeedCursor | null = null;
  private feedFunction = true;
  private closed = false;
  readonly key: string;

  constructor(private readonly spaceId: Id | null, readonly selection: FeedSelection, private readonly me: Id | null, private readonly client: BackendClient = backend()) {
    this.key = selectionKey(selection);
    if (!hasContent(selection)) this.snapshot = { ...this.snapshot, messages: [] };
  }

  get = () => this.snapshot;
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: Partial<FeedSnapshot>): void {
    if (this.closed) return;
    this.snapshot = { ...this.snapshot, ...next };
    for (const listener of this.listeners) listener();
  }

  close(): void {
    this.closed = true;
  }

  private async callFeed(before: FeedCursor | null) {
    const s = this.selection;
    const params: Record<string, unknown> = {
      p_family_id: this.spaceId, p_tag_ids: s.tagIds, p_before: before?.created_at ?? null, p_before_id: before?.id ?? null, p_limit: FEED_PAGE,
    };
    if (s.favourites) params.p_favourites = true;
    if (s.conversationId) params.p_conversation_id = s.conversationId;
    if (s.agentId) params.p_agent_id = s.agentId;
    if (s.personId) params.p_person_id = s.personId;
    return this.client.rpc('tag_feed', params);
  }

  /** The first tag's messages read directly (only that tag filters). */
  private async readDirect(before: FeedCursor | null) {
    const s = this.selection;
    let query = this.client.from('messages').select('*, message_tags!inner(tag_id)').eq('message_tags.tag_id', s.tagIds[0]);
    if (s.conversationId) query = query.eq('conversation_id', s.conversationId);
    if (before) query = query.or(`created_at.lt."${before.created_at}",and(created_at.eq."${before.created_at}",id.lt.${before.id})`);
    return query.order('created_at', { ascending: false }).order('id', { ascending: false }).limit(FEED_PAGE);
  }

  private async load(mode: 'first' | 'older' | 'refresh'): Promise<void> {
    if (this.closed || this.snapshot.loading || !hasContent(this.selection)) return;
    const before = mode === 'older' ? this.cursor : null;
    this.set({ loading: true });
    let answer: { data: unknown; error: unknown } | null = null;
    if (this.feedFunction && this.spaceId) answer = await this.callFeed(before);
    const missing = !answer || (!!answer.error && isMissingFeature(answer.error));
    if (missing && needsFeedFunction(this.selection)) {
      return this.set({ loading: false, available: false, messages: this.snapshot.messages ?? [] });
    }
    if (missing) {
      if (answer) this.feedFunction = false;
      answer = await this.readDirect(before);
    }
    if (this.closed || !answer) return;
    if (answer.error) {
      if (isOfflineError(answer.error)) markOffline();
      else console.error('message feed', answer.error);
      return this.set({ loading: false, messages: this.snapshot.messages ?? [] });
    }
    markOnline();
    const page = ((answer.data ?? []) as Row[]).map(({ message_tags: _joined, ...row }) => row as Message);
    const next: Partial<FeedSnapshot> = { loading: false, messages: mergePage(this.snapshot.messages, page) };
    if (mode !== 'refresh') {
      this.cursor = pageCursor(page);
      next.more = this.cursor !== null;
    }
    this.set(next);
    if (page.length > 0) await this.readReactions(page.map((m) => m.id));
  }

  private async readReactions(ids: Id[]): Promise<void> {
    const { data, error } = await this.client.from('reactions').select('*').in('message_id', ids);
    if (error) return console.error('message feed', error);
    const kept = this.snapshot.reactions.filter((r) => !ids.includes(r.message_id));
    this.set({ reactions: [...kept, ...((data ?? []) as Reaction[])] });
  }

  start = () => this.load('first');
  loadOlder = () => (this.cursor ? this.load('older') : Promise.resolve());
  refresh = () => this.load('refresh');
  /** Puts a message back (an archive undone). */
  restore = (message: Message) => this.set({ messages: mergePage(this.snapshot.messages, [message]) });
  drop = (messageId: Id) => this.set({ messages: (this.snapshot.messages ?? []).filter((m) => m.id !== messageId) });

  /** Gives or takes back the user's reaction. */
  react = async (messageId: Id, emoji: string): Promise<void> => {
    if (!this.me) return;
    const key = { message_id: messageId, member_kind: 'human' as const, member_id: this.me, emoji };
    const same = (r: Reaction) => r.message_id === messageId && r.member_kind === 'human' && r.member_id === this.me && r.emoji === emoji;
    const mine = this.snapshot.reactions.find(same);
    if (mine) {
      this.set({ reactions: this.snapshot.reactions.filter((r) => r !== mine) });
      const { error } = await this.client.from('reactions').delete().match(key);
      if (error) {
        this.set({ reactions: [...this.snapshot.reactions, mine] });
        throw error;
      }
      return;
    }
    const { error } = await this.client.from('reactions').insert(key);
    if (error) throw error;
    if (!this.snapshot.reactions.some(same)) this.set({ reactions: [...this.snapshot.reactions, { ...key, created_at: new Date().toISOString() }] });
  };

  /** Archives a message (it left the list already). */
  archive = async (messageId: Id): Promise<void> => {
    const { error } = await this.client.from('messages').update({ archived_at: new Date().toISOString() }).eq('id', messageId);
    if (error) throw error;
  };

  remove = async (messageId: Id): Promise<void> => {
    const { error } = await this.client.from('messages').delete().eq('id', messageId);
    if (error) throw error;
    this.drop(messageId);
  };
}

/** The feed of a selection: a new feed whenever the selection's key changes. */
export function useFeed(spaceId: Id | null, selection: FeedSelection, me: Id | null, activity: string | null): [FeedSnapshot, FeedState] {
  const key = `${spaceId}|${selectionKey(selection)}`;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const feed = useMemo(() => new FeedState(spaceId, selection, me), [key, me]);
  useEffect(() => {
    void feed.start();
    return () => feed.close();
  }, [feed]);
  const snapshot = useSyncExternalStore(feed.subscribe, feed.get);

  // A moment after the space's activity moves (not when first seen), the newest page again.
  const seen = useRef<{ feed: FeedState; activity: string | null } | null>(null);
  useEffect(() => {
    const before = seen.current;
    seen.current = { feed, activity };
    if (!before || before.feed !== feed || before.activity === activity) return;
    const timer = setTimeout(() => void feed.refresh(), 1500);
    return () => clearTimeout(timer);
  }, [feed, activity]);
  return [snapshot, feed];
}
