// The message search: a field, the chips of its filters (favourites, tags), and the hits.
import { useEffect, useRef, useState } from 'react';
import { Search, Star, X } from 'lucide-react';
import type { TagScreenProps } from '../app/screenProps';
import type { TagItem, TagScreen } from '../app/navigation';
import type { Id } from '../backend/records';
import { fill } from '../texts';
import { threadTitle } from '../feed/threadTitle';
import { ResultRows } from './ResultRows';
import { searchNote } from './searchRules';
import { useSearch } from './useSearch';

/** Where closing the search goes: back to the feed it came from, else nowhere. */
export function afterSearch(screen: TagScreen): TagScreen | null {
  if (screen.tags.length > 0) return { tags: screen.tags, favourites: false, words: false, manage: false };
  if (screen.favourites) return { tags: [], favourites: true, words: false, manage: false };
  return null;
}

/** The search without one of its tags; words kept only while other tags remain. */
export function withoutTag(screen: TagScreen, tag: TagItem): TagScreen {
  return { ...screen, tags: screen.tags.filter((t) => t.id !== tag.id), words: screen.tags.length > 1 ? screen.words : false };
}

export function SearchScreen(props: TagScreenProps) {
  const { space, texts, nav, screen, tags } = props;
  const [query, setQuery] = useState('');
  const field = useRef<HTMLInputElement>(null);
  const favourites = screen.favourites;
  const hits = useSearch(space.family?.id ?? null, tags.map((t) => t.id), query, favourites);
  const fromFeed = screen.words;
  const tagKey = tags.map((t) => t.id).join(',');

  useEffect(() => field.current?.focus(), []);
  // A new set of tags (unless taken out of a feed's search) or of favourites is a new search.
  const firstRun = useRef(true);
  useEffect(() => {
    if (firstRun.current) {
      firstRun.current = false;
      return;
    }
    if (!fromFeed) setQuery('');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tagKey]);
  useEffect(() => setQuery(''), [favourites]);

  const titleOf = (id: Id) => threadTitle(id, space, props.threads);
  const note = searchNote(hits, query, favourites, tags.map((t) => t.name), texts);

  return (
    <section aria-label={texts.searchMessages} data-screen="SearchScreen" className="flex min-h-0 min-w-0 flex-1 flex-col bg-bg">
      <header className="flex min-h-14 flex-wrap items-center gap-2 border-b border-line bg-paper px-4 py-2">
        <label className="flex min-w-[12rem] flex-1 items-center gap-2 rounded-lg border border-line bg-bg px-3 focus-within:border-brand focus-within:ring-2 focus-within:ring-brand/30">
          <Search aria-hidden className="size-4 shrink-0 text-ink-faint" />
          <input ref={field} type="search" value={query} onChange={(event) => setQuery(event.target.value)}
            placeholder={texts.searchMessages} aria-label={texts.searchMessages}
            onKeyDown={(event) => event.key === 'Escape' && !query && nav.setTagScreen(afterSearch(screen))}
            className="h-9 min-w-0 flex-1 bg-transparent text-sm text-ink outline-none placeholder:text-ink-faint" />
        </label>
        {favourites ? (
          <FilterChip label={texts.favourites} title={texts.removeFavouritesFilter} star
            onRemove={() => nav.setTagScreen({ tags, favourites: false, words: false, manage: false })} />
        ) : null}
        {tags.map((tag) => (
          <FilterChip key={tag.id} label={tag.name} title={fill(tags.length > 1 ? texts.tagFeedRemove : texts.removeTag, { tag: tag.name })}
            onRemove={() => nav.setTagScreen(withoutTag(screen, tag))} />
        ))}
        <button type="button" title={texts.closeSearch} aria-label={texts.closeSearch} onClick={() => nav.setTagScreen(afterSearch(screen))}
          className="inline-flex size-8 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
          <X className="size-4" />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto" aria-live="polite">
        {hits === null ? (
          <p className="p-6 text-center text-sm text-ink-faint">{note}</p>
        ) : hits === 'failed' ? (
          <p role="alert" className="mx-auto max-w-md p-6 text-center text-sm text-danger" data-testid="search-failed">{note}</p>
        ) : note !== null ? (
          <p className="mx-auto max-w-md p-6 text-center text-sm text-ink-soft" data-testid="search-empty">{note}</p>
        ) : (
          <ResultRows hits={hits} agents={space.agents} titleOf={titleOf} texts={texts} onOpen={(hit) => nav.openMessage(hit.conversation_id, hit.message_id)} />
        )}
      </div>
    </section>
  );
}

function FilterChip({ label, title, star, onRemove }: { label: string; title: string; star?: boolean; onRemove(): void }) {
  return (
    <button type="button" title={title} aria-label={title} onClick={onRemove}
      className="inline-flex h-7 max-w-[14rem] items-center gap-1 rounded-full border border-brand bg-brand-fill px-2.5 text-xs font-medium text-brand-deep outline-none hover:bg-brand-fill/70 focus-visible:ring-2 focus-visible:ring-brand">
      {star ? <Star aria-hidden className="size-3 shrink-0 fill-current" /> : null}
      <span className="truncate">{label}</span>
      <X aria-hidden className="size-3 shrink-0" />
    </button>
  );
}
