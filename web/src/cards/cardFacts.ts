// The few facts of a card that messages need before the card views exist: which variant it is,
// and its title and action as texts.
import { parseArtifact } from './card';

type Card = unknown;

function fields(card: Card): Record<string, unknown> | null {
  return card && typeof card === 'object' && !Array.isArray(card) ? (card as Record<string, unknown>) : null;
}

function text(card: Card, key: string): string | null {
  const value = fields(card)?.[key];
  return typeof value === 'string' ? value : null;
}

const present = (value: string | null | undefined): value is string => typeof value === 'string' && value.trim() !== '';

export const cardTitle = (card: Card) => text(card, 'title');
export const cardAction = (card: Card) => text(card, 'action');

/** An artifact needs a title and an https address or an attachment. */
export function isArtifactCard(card: Card): boolean {
  return parseArtifact(card) !== null;
}

export function replyDraftFor(card: Card): string | null {
  return text(card, 'kind') === 'reply_draft' && present(text(card, 'for')) ? text(card, 'for') : null;
}
