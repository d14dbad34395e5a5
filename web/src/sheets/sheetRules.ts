// What a sheet may show. An artifact's address comes from a card anyone in the space can post, so
// it is judged before it reaches a frame or a media element: pages only over https and only for the
// preview hosts (the same rule as a link), media only from https, from this page's own local
// addresses or from the back end's signed storage addresses; anything else opens nothing.
import { BACKEND_URL } from '../backend/config';
import { isInside, isSheetAddress } from '../links/hosts';

export type ArtifactMode = 'page' | 'play' | 'image';

export type MediaContent = { kind: 'media'; title: string; src: string; video: boolean; poster?: string | null };
export type PageContent = { kind: 'page'; url: string; title?: string };

/** Where an artifact opens: a sheet, outside (the system or a new tab), or nowhere. */
export type ArtifactPlace = { sheet: MediaContent | PageContent } | { outside: string } | null;

export interface Origins {
  /** This page's origin: its own local (blob) addresses are drawn. */
  page: string;
  /** The back end's origin: its signed storage addresses are drawn. */
  backend: string;
}

export const ownOrigins = (): Origins => ({ page: window.location.origin, backend: originOf(BACKEND_URL) });

function parsed(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

function originOf(address: string): string {
  return parsed(address)?.origin ?? '';
}

/** A local address this page made ("blob:" on its own origin). */
export function isOwnLocal(address: string, origins: Origins): boolean {
  const url = parsed(address);
  return !!url && url.protocol === 'blob:' && !!origins.page && url.origin === origins.page;
}

/** An address the media sheet and the artifact card may draw. */
export function isMediaSource(address: string, origins: Origins): boolean {
  const url = parsed(address);
  if (!url) return false;
  if (url.protocol === 'https:') return !!url.hostname;
  if (url.protocol === 'blob:') return isOwnLocal(address, origins);
  return url.protocol === 'http:' && !!origins.backend && url.origin === origins.backend && url.pathname.startsWith('/storage/');
}

/** Opened outside by the system or a new tab: web addresses only, never a local or script one. */
export function isOutsideAddress(address: string): boolean {
  const url = parsed(address);
  return !!url && (url.protocol === 'https:' || url.protocol === 'http:') && !!url.hostname;
}

/**
 * Where an artifact opens in a layer with these preview hosts: a page inside them in the page
 * sheet, any other https page outside; a picture or video in the media sheet (its poster only when
 * it too may be drawn).
 */
export function artifactPlace(title: string, src: string, mode: ArtifactMode, poster: string | null | undefined, hosts: readonly string[], origins: Origins): ArtifactPlace {
  if (mode === 'page') {
    if (!isSheetAddress(src)) return null;
    return isInside(src, hosts) ? { sheet: { kind: 'page', url: src, title } } : { outside: src };
  }
  if (!isMediaSource(src, origins)) return null;
  const shownPoster = poster && isMediaSource(poster, origins) ? poster : null;
  return { sheet: { kind: 'media', title, src, video: mode === 'play', poster: shownPoster } };
}

/** Where an artifact opens with no layer around it: outside, when its address may go there. */
export function artifactOutside(src: string, mode: ArtifactMode): string | null {
  if (mode === 'page') return isSheetAddress(src) ? src : null;
  return isOutsideAddress(src) ? src : null;
}
