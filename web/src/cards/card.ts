// The card an agent posts, as the page reads it: a key of the wrong type counts as absent, an
// address counts only when it is https with a host.
import type { Message } from '../backend/records';

export interface Grant {
  kind: string;
  target: string;
  mode: string | null;
  label: string | null;
}

export interface CardView {
  title: string | null;
  action: string | null;
  page: string | null;
  answer: string | null;
  watch: { at: string | null; every: string | null } | null;
  grant: Grant | null;
  kind: string | null;
}

type Fields = Record<string, unknown>;

export function fieldsOf(value: unknown): Fields | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Fields) : null;
}

const textOf = (fields: Fields | null, key: string): string | null => (typeof fields?.[key] === 'string' ? (fields[key] as string) : null);

/** The address itself when it is an https address with a host, else null. */
export function httpsAddress(text: string | null | undefined): string | null {
  if (typeof text !== 'string') return null;
  try {
    const url = new URL(text.trim());
    return url.protocol === 'https:' && url.hostname ? url.href : null;
  } catch {
    return null;
  }
}

export function readCard(raw: unknown): CardView {
  const card = fieldsOf(raw);
  const pageValue = card?.page;
  const page = httpsAddress(typeof pageValue === 'string' ? pageValue : textOf(fieldsOf(pageValue), 'url'));
  const watch = fieldsOf(card?.watch);
  const grant = fieldsOf(card?.grant);
  const target = textOf(grant, 'target');
  return {
    title: textOf(card, 'title'),
    action: textOf(card, 'action'),
    page,
    answer: textOf(card, 'answer'),
    watch: watch ? { at: textOf(watch, 'at'), every: textOf(watch, 'every') } : null,
    grant: grant && target ? { kind: textOf(grant, 'kind') ?? '', target, mode: textOf(grant, 'mode'), label: textOf(grant, 'label') } : null,
    kind: textOf(card, 'kind'),
  };
}

export type ArtifactMedia = 'image' | 'animation' | 'demo' | 'deck';
export type ArtifactSource = 'commerce_kit' | 'deck' | 'visual' | 'upload';

export interface Artifact {
  title: string;
  media: ArtifactMedia;
  url: string | null;
  attachmentId: string | null;
  posterUrl: string | null;
  posterAttachmentId: string | null;
  caption: string | null;
  action: string | null;
  source: ArtifactSource | null;
  madeBy: string | null;
}

const MEDIA: readonly string[] = ['image', 'animation', 'demo', 'deck'];
const SOURCES: readonly string[] = ['commerce_kit', 'deck', 'visual', 'upload'];
const ANIMATION = /\.(mp4|webm|mov|m4v|gif|lottie|json)$/i;
const IMAGE = /\.(png|jpe?g|gif|webp|avif|svg)$/i;

const trimmed = (fields: Fields, key: string) => {
  const value = textOf(fields, key)?.trim();
  return value ? value : null;
};

/** The media an address looks like, from how its path ends. */
export function guessedMedia(url: string | null): ArtifactMedia {
  if (!url) return 'image';
  const path = url.split(/[?#]/)[0];
  if (ANIMATION.test(path)) return 'animation';
  if (IMAGE.test(path)) return 'image';
  return 'demo';
}

/**
 * An artifact card, or null. Its addresses (the thing and its poster) count only when https:
 * an agent's card may come from what a visitor wrote, and a demo opens in a frame of the page.
 */
export function parseArtifact(raw: unknown): Artifact | null {
  const card = fieldsOf(raw);
  if (!card || textOf(card, 'kind') !== 'artifact') return null;
  const title = trimmed(card, 'title');
  const url = httpsAddress(trimmed(card, 'url'));
  const attachmentId = trimmed(card, 'attachment_id');
  if (!title || (!url && !attachmentId)) return null;
  const media = trimmed(card, 'media');
  const source = trimmed(card, 'source');
  return {
    title,
    media: media && MEDIA.includes(media) ? (media as ArtifactMedia) : guessedMedia(url),
    url,
    attachmentId,
    posterUrl: httpsAddress(trimmed(card, 'poster_url')),
    posterAttachmentId: trimmed(card, 'poster_attachment_id'),
    caption: trimmed(card, 'caption'),
    action: trimmed(card, 'action'),
    source: source && SOURCES.includes(source) ? (source as ArtifactSource) : null,
    madeBy: trimmed(card, 'made_by')?.toLowerCase() ?? null,
  };
}

/** How an artifact opens: a page, a player, an image, or not at all. */
export function artifactOpening(artifact: Artifact): 'page' | 'play' | 'image' | null {
  if ((artifact.media === 'demo' || artifact.media === 'deck') && artifact.url) return 'page';
  if (artifact.media === 'animation' && (artifact.url || artifact.attachmentId)) return 'play';
  if (artifact.url || artifact.attachmentId) return 'image';
  return null;
}

export type CardVariant = 'watch' | 'access' | 'artifact' | 'draft' | 'plain';

export function cardVariant(raw: unknown): CardVariant {
  const card = readCard(raw);
  if (card.kind === 'artifact' && parseArtifact(raw)) return 'artifact';
  if (card.kind === 'reply_draft' && textOf(fieldsOf(raw), 'for')) return 'draft';
  if (card.watch) return 'watch';
  if (card.grant) return 'access';
  return 'plain';
}

/**
 * A card can be put aside on an agent's card that still waits for its answer: not a watch, an
 * access request or an artifact, not answered, no person's 👍 or 👎, no work started.
 */
export function remindOffered(message: Pick<Message, 'sender_kind' | 'kind' | 'card' | 'dispatch_status'>, personThumbs: boolean): boolean {
  if (message.sender_kind !== 'agent' || message.kind !== 'card' || !fieldsOf(message.card)) return false;
  const card = readCard(message.card);
  const variant = cardVariant(message.card);
  if (card.watch || card.grant || card.kind === 'artifact' || variant === 'artifact') return false;
  if (card.answer !== null || personThumbs) return false;
  return !message.dispatch_status || message.dispatch_status === 'none';
}
