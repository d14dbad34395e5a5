// What a tag link shows in the current space: its tags' feed, or the manager when it names none.
import type { TagScreen } from '../app/navigation';
import type { SpaceState } from '../space/types';
import { resolveTagLink } from './tagReads';

export async function tagScreenForLink(link: string, space: Pick<SpaceState, 'family' | 'isOwner'>): Promise<TagScreen | undefined> {
  if (!space.family) return undefined;
  const resolved = await resolveTagLink(space.family.id, link);
  if (!resolved) return undefined;
  if (resolved.tags.length > 0) return { tags: resolved.tags, favourites: false, words: false, manage: false, view: resolved.view };
  // The manager is the owner's; anyone else's unknown link changes nothing.
  if (space.isOwner) return { tags: [], favourites: false, words: false, manage: true };
  console.error('tag link: no known tag', link);
  return undefined;
}
