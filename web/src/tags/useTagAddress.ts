// The window's address names the shown feed (`?tag=a,b`, `&view=cards`), so that it can be kept
// and opened again; an address that names tags opens their feed once the space is known.
import { useEffect, useRef } from 'react';
import type { TagScreen } from '../app/navigation';
import { inShell } from '../bridge/platform';
import type { Id } from '../backend/records';
import { tagsBySlugs } from './tagReads';
import { addressTags, windowAddress } from './tagLinks';

function askedByAddress() {
  if (typeof window === 'undefined') return null;
  const wanted = addressTags(window.location.search);
  return wanted.slugs.length ? wanted : null;
}

const feedShown = (screen: TagScreen | null) => !!screen && screen.tags.length > 0 && !screen.favourites && !screen.words && !screen.manage;

export function useTagAddress(spaceId: Id | null, screen: TagScreen | null, show: (screen: TagScreen) => void, owner = false): void {
  const asked = useRef(askedByAddress());
  const newestShow = useRef(show);
  newestShow.current = show;

  useEffect(() => {
    const wanted = asked.current;
    if (!spaceId || !wanted) return;
    asked.current = null;
    void tagsBySlugs(spaceId, wanted.slugs)
      // An address that names no tag of the space opens the owner's manager, as a link does.
      .then((tags) => {
        if (tags.length) newestShow.current({ tags, favourites: false, words: false, manage: false, view: wanted.view });
        else if (owner) newestShow.current({ tags: [], favourites: false, words: false, manage: true });
      })
      .catch((error) => console.error('tag address', error));
  }, [spaceId, owner]);

  const slugs = feedShown(screen) ? screen!.tags.map((t) => t.slug) : [];
  const view = screen?.view ?? 'messages';
  const key = `${slugs.join(',')}|${view}`;
  useEffect(() => {
    // The program's windows keep only their thread in the address.
    if (inShell() || asked.current) return;
    const next = windowAddress(window.location.href, slugs, view);
    if (next !== window.location.href) window.history.replaceState(window.history.state, '', next);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
}
