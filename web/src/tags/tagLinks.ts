// Tag links: "vell://tag/<slugs>" and the share links of the product's web site
// ("https://<domain>/t/<slugs>", also under "/fr"), and the window address's `tag` query.

/** The product's web domain, the host of share links. */
export const WEB_DOMAIN: string = (import.meta.env?.VITE_VELL_WEB_DOMAIN as string | undefined) || 'vell.example';

export type TagView = 'messages' | 'cards';

export interface TagLink {
  slugs: string[];
  view: TagView;
  /** An https address whose linked tags the link names. */
  object: string | null;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function linkPattern(domain: string): RegExp {
  return new RegExp(`^(?:vell://tag|https://${escapeRegExp(domain)}(?:/fr)?/t)(?:/([^?#]*))?(?:\\?([^#]*))?(?:#.*)?$`, 'i');
}

/** A query value: "+" is a space, percent escapes decoded (a broken escape stays as written). */
function queryValue(raw: string): string {
  const spaced = raw.replace(/\+/g, ' ');
  try {
    return decodeURIComponent(spaced);
  } catch {
    return spaced.replace(/(?:%[0-9a-f]{2})+/gi, (run) => {
      try {
        return decodeURIComponent(run);
      } catch {
        return run;
      }
    });
  }
}

/** Slugs written as a list: split on ",", trimmed, blanks and repeats dropped. */
export function slugList(value: string): string[] {
  const out: string[] = [];
  for (const part of value.split(',')) {
    const slug = part.trim();
    if (slug && !out.includes(slug)) out.push(slug);
  }
  return out;
}

export function parseTagLink(text: string, domain = WEB_DOMAIN): TagLink | null {
  const found = linkPattern(domain).exec(text.trim());
  if (!found) return null;
  const path = (found[1] ?? '').replace(/\/+$/, '');
  const query = new URLSearchParams(found[2] ?? '');
  const object = query.get('object')?.trim() ?? '';
  return {
    slugs: slugList(queryValue(path)),
    view: query.get('view') === 'cards' ? 'cards' : 'messages',
    object: /^https:\/\/\S+$/i.test(object) ? object : null,
  };
}

const encodedSlugs = (slugs: readonly string[]) => slugs.map(encodeURIComponent).join(',');

/** The link others open the feed with; it never carries an object. */
export function shareLink(slugs: readonly string[], view: TagView, domain = WEB_DOMAIN): string {
  return `https://${domain}/t/${encodedSlugs(slugs)}${view === 'cards' ? '?view=cards' : ''}`;
}

function queryKey(part: string): string {
  const key = part.split('=')[0];
  try {
    return decodeURIComponent(key.replace(/\+/g, ' '));
  } catch {
    return key;
  }
}

/** The window's address with its `tag` (and `view`) query naming the shown feed, or none. */
export function windowAddress(current: string, slugs: readonly string[], view: TagView): string {
  const hashAt = current.indexOf('#');
  const hash = hashAt < 0 ? '' : current.slice(hashAt);
  const beforeHash = hashAt < 0 ? current : current.slice(0, hashAt);
  const queryAt = beforeHash.indexOf('?');
  const base = queryAt < 0 ? beforeHash : beforeHash.slice(0, queryAt);
  const kept = (queryAt < 0 ? [] : beforeHash.slice(queryAt + 1).split('&')).filter((part) => part && !['tag', 'view'].includes(queryKey(part)));
  if (slugs.length > 0) kept.push(`tag=${encodedSlugs(slugs)}${view === 'cards' ? '&view=cards' : ''}`);
  return `${base}${kept.length ? `?${kept.join('&')}` : ''}${hash}`;
}

/** The slugs and view the window's address asks for. */
export function addressTags(search: string): { slugs: string[]; view: TagView } {
  const query = new URLSearchParams(search);
  return { slugs: slugList(query.get('tag') ?? ''), view: query.get('view') === 'cards' ? 'cards' : 'messages' };
}
