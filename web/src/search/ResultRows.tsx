// Search hits as rows: thread, sender and time, then the excerpt with its hits marked.
import type { Agent, Id } from '../backend/records';
import type { Texts } from '../texts';
import { excerptPieces, excerptText, hitSender, hitThreadName, hitTime, type SearchHit } from './searchRules';

export interface ResultRowsProps {
  hits: readonly SearchHit[];
  agents: readonly Agent[];
  titleOf(threadId: Id): string | null;
  onOpen(hit: SearchHit): void;
  texts: Texts;
}

export function ResultRows({ hits, agents, titleOf, onOpen, texts }: ResultRowsProps) {
  return (
    <ul className="flex flex-col divide-y divide-line" data-testid="search-results">
      {hits.map((hit) => {
        const thread = hitThreadName(hit, titleOf, texts);
        const sender = hitSender(hit, agents, texts);
        return (
          <li key={hit.message_id}>
            <button type="button" title={texts.openAt} onClick={() => onOpen(hit)} data-hit={hit.message_id}
              className="block w-full px-4 py-2.5 text-left outline-none hover:bg-track focus-visible:bg-track focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-brand">
              <span className="flex items-baseline gap-2 text-xs">
                <span className="min-w-0 truncate font-semibold text-ink">{thread}</span>
                {sender && sender !== thread ? <span className="shrink-0 text-ink-soft">{sender}</span> : null}
                <span className="ml-auto shrink-0 tabular-nums text-ink-faint">{hitTime(hit.created_at)}</span>
              </span>
              <span className="mt-0.5 line-clamp-2 text-sm text-ink-soft">
                {excerptPieces(excerptText(hit)).map((piece, i) =>
                  piece.marked ? <mark key={i} className="rounded-sm bg-brand-fill px-0.5 text-brand-deep">{piece.text}</mark> : <span key={i}>{piece.text}</span>,
                )}
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
