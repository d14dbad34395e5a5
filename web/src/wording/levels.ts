// Confidentiality levels (of people's clearance, groups and tags) and reply modes.
import type { Texts } from '../texts';

export const ClearanceLevels = ['public', 'internal', 'confidential', 'strictly_confidential'] as const;
export type ClearanceLevel = (typeof ClearanceLevels)[number];

export function normalizeLevel(value: unknown): ClearanceLevel {
  return (ClearanceLevels as readonly unknown[]).includes(value) ? (value as ClearanceLevel) : 'internal';
}

const LEVEL_KEYS = {
  public: ['levelPublic', 'levelPublicHint'],
  internal: ['levelInternal', 'levelInternalHint'],
  confidential: ['levelConfidential', 'levelConfidentialHint'],
  strictly_confidential: ['levelStrict', 'levelStrictHint'],
} as const satisfies Record<ClearanceLevel, readonly [keyof Texts, keyof Texts]>;

export function levelTexts(level: ClearanceLevel, texts: Texts): { label: string; hint: string } {
  const [label, hint] = LEVEL_KEYS[level];
  return { label: texts[label], hint: texts[hint] };
}

export const ReplyModes = ['direct', 'draft', 'silent'] as const;
export type ReplyMode = (typeof ReplyModes)[number];

export function normalizeReplyMode(value: unknown): ReplyMode {
  return value === 'draft' || value === 'silent' ? value : 'direct';
}

/** The account a reply-draft card is held for, when the card is one. */
export function replyDraftOf(card: unknown): string | null {
  if (card === null || typeof card !== 'object') return null;
  const { kind, for: person } = card as { kind?: unknown; for?: unknown };
  return kind === 'reply_draft' && typeof person === 'string' ? person : null;
}
