// The few facts of a card that messages need before the card views exist: which variant it is,
// and its title and action as texts.
import type { Json } from '../backend/records';

type Card = Record<string, Json> | null | undefined;

function text(card: Card, key: string): string | null {
  const value = card?.[key];
  return typeof value === 'string' ? value : null;
}

const present = (value: string | null | undefined): value is string => typeof value === 'string' && value.trim() !== '';

export const cardTitle = (card: Card) => text(card, 'title');
export const cardAction = (card: Card) => text(card, 'action');

function artifactOf(card: Card): Record<string, Json> | null {
  return card && text(card, 'kind') === 'artifact' ? card : null;
}

/** An artifact needs a title and a url or an attachment. */
export function isArtifactCard(card: Card): boolean {
  const artifact = artifactOf(card);
  if (!artifact) return false;
  return present(text(artifact, 'title')) && (present(text(artifact, 'url')) || present(text(artifact, 'attachment_id')));
}

export function replyDraftFor(card: Card): string | null {
  return text(card, 'kind') === 'reply_draft' && present(text(card, 'for')) ? text(card, 'for') : null;
}
