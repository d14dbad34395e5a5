// The objects a tag set's messages cite, in pages of 50 through `tag_cards`, latest citation
// first. One read at a time; an answer for a tag set no longer shown is dropped.
import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { backend, type BackendClient } from '../backend/client';
import { isMissingFeature, isOfflineError } from '../backend/errors';
import type { Id } from '../backend/records';
import { markOffline, markOnline } from '../connectivity';
import { CARDS_PAGE, cardsCursor, mergeCards, type CardRow, type CardsCursor } from './cardRules';

export interface TagCardsSnapshot {
  /** null while the first page loads (and when it could not be read). */
  cards: CardRow[] | null;
  /** false when the back end has no cards. */
  available: boolean;
  more: boolean;
  loading: boolean;
  /** The last read failed: what shows is what was read before it. */
  failed: boolean;
}

export class TagCardsState {
  private snapshot: TagCardsSnapshot = { cards: null, available: true, more: false, loading: false, failed: false };
  private readonly listeners = new Set<() => void>();
  private cursor: CardsCursor | null = null;
  private closed = false;

  constructor(private readonly spaceId: Id | null, readonly tagIds: readonly Id[], private readonly client: BackendClient = backend()) {
    if (!spaceId || tagIds.length === 0) this.snapshot = { ...this.snapshot, cards: [] };
  }

  get = () => this.snapshot;
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: Partial<TagCardsSnapshot>): void {
    if (this.closed) return;
    this.snapshot = { ...this.snapshot, ...next };
    for (const listener of this.listeners) listener();
  }

  /** The tag set is no longer shown: later answers are dropped. */
  close(): void {
    this.closed = true;
  }

  private async read(before: CardsCursor | null): Promise<void> {
    if (this.closed || this.snapshot.loading || !this.spaceId || this.tagIds.length === 0) return;
    this.set({ loading: true });
    const { data, error } = await this.client.rpc('tag_cards', {
      p_family_id: this.spaceId, p_tag_ids: this.tagIds, p_before: before?.last_cited_at ?? null, p_before_key: before?.key ?? null, p_limit: CARDS_PAGE,
    });
    if (this.closed) return;
    if (error) {
      if (isMissingFeature(error)) return this.set({ loading: false, available: false, cards: this.snapshot.cards ?? [] });
      if (isOfflineError(error)) markOffline();
      else console.error('tag cards', error);
      // A failed read is told as such; it never stands for "no card".
      return this.set({ loading: false, failed: true });
    }
    markOnline();
    const page = (data ?? []) as CardRow[];
    this.cursor = cardsCursor(page);
    this.set({ loading: false, failed: false, more: this.cursor !== null, cards: mergeCards(this.snapshot.cards, page) });
  }

  start = () => this.read(null);
  /** The next page, or the first again when it could not be read. */
  loadOlder = () => (this.snapshot.cards === null ? this.read(null) : this.cursor ? this.read(this.cursor) : Promise.resolve());
}

/** The cards of a tag set: a fresh state (nothing shown, no cursor) whenever the tag ids change. */
export function useTagCards(spaceId: Id | null, tagIds: readonly Id[]): [TagCardsSnapshot, TagCardsState] {
  const key = `${spaceId}|${tagIds.join(',')}`;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const state = useMemo(() => new TagCardsState(spaceId, tagIds), [key]);
  useEffect(() => {
    void state.start();
    return () => state.close();
  }, [state]);
  return [useSyncExternalStore(state.subscribe, state.get), state];
}
