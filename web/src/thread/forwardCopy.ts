// The row a forward writes: the forwarded message quoted under a line naming its author and
// where it comes from, or, for an artifact card, the card itself with the note.
import type { Message } from '../backend/records';
import { cardAction, cardTitle, isArtifactCard } from '../cards/cardFacts';

export interface CopyRow {
  conversation_id: string;
  sender_kind: 'human';
  sender_id: string;
  kind: Message['kind'];
  body: string;
  attachment_ids: string[];
  card?: Message['card'];
  forwarded_from?: string;
}

const filled = (value: string | null | undefined): value is string => typeof value === 'string' && value.trim() !== '';

/** The words of a message as a forward carries them. */
export function forwardedText(message: Message): string {
  let text = filled(message.transcript) ? message.transcript : filled(message.body) ? message.body : '';
  if (message.kind === 'card') {
    for (const extra of [cardTitle(message.card), cardAction(message.card)]) {
      if (filled(extra) && !text.includes(extra)) text = text ? `${text}\n\n${extra}` : extra;
    }
  }
  return text;
}

/** "**Author** · from", an empty line, then each line as "> line" (a blank one as ">"). */
export function quoted(text: string, author: string | null, fromLabel: string | null): string {
  const header = [filled(author) ? `**${author}**` : null, filled(fromLabel) ? fromLabel : null].filter(Boolean).join(' · ');
  const words = text.trim();
  // Nothing said (an image without text): the header alone, no empty quote.
  const lines = words ? words.split('\n').map((line) => (line.trim() === '' ? '>' : `> ${line}`)).join('\n') : '';
  if (!header) return lines;
  return lines ? `${header}\n\n${lines}` : header;
}

export function forwardCopy(message: Message, author: string | null, fromLabel: string | null, note: string | null, me: string, target: string): CopyRow {
  const base = { conversation_id: target, sender_kind: 'human' as const, sender_id: me, forwarded_from: message.id };
  const cleanNote = filled(note) ? note.trim() : '';
  if (message.kind === 'card' && isArtifactCard(message.card)) {
    return { ...base, kind: 'card', body: cleanNote, attachment_ids: [], card: message.card };
  }
  const keepsFiles = message.kind === 'image' || message.kind === 'file';
  const body = quoted(forwardedText(message), author, fromLabel);
  return {
    ...base,
    kind: keepsFiles ? message.kind : 'text',
    body: cleanNote ? `${cleanNote}\n\n${body}` : body,
    attachment_ids: keepsFiles ? [...(message.attachment_ids ?? [])] : [],
  };
}
