// The messages of the space that name a CRM object, under (or above) its sheet: a row closes
// the sheet and opens its thread at that message. A read that failed says so, with a retry.
import { cn } from '../kit/cn';
import { ResultRows } from '../search/ResultRows';
import { useMentions } from '../search/useSearch';
import type { MentionsContext } from '../sheets/SheetLayer';
import type { Texts } from '../texts';

export function MentionsSection({ address, mentions, place, close, texts }: { address: string; mentions: MentionsContext | null; place: 'above' | 'below'; close(): void; texts: Texts }) {
  const { hits, failed, retry } = useMentions(mentions?.spaceId ?? null, mentions ? address : null);
  const shown = hits ?? [];
  if (!mentions || (!failed && shown.length === 0)) return null;
  return (
    <section aria-label={texts.tamoMentions} data-mentions-section
      className={cn('flex max-h-[40%] min-h-0 shrink-0 flex-col', place === 'above' ? 'border-b border-line' : 'border-t border-line')}>
      <h3 className="px-4 pb-1 pt-3 text-xs font-semibold uppercase tracking-wide text-ink-faint">{texts.tamoMentions}</h3>
      {failed ? (
        <div role="alert" data-mentions-failed className="flex items-center gap-3 px-4 pb-2 text-sm text-danger">
          <p className="min-w-0">{texts.tamoMentionsFailed}</p>
          <button type="button" onClick={retry}
            className="shrink-0 rounded-md px-1.5 py-0.5 font-medium text-brand outline-none hover:underline focus-visible:ring-2 focus-visible:ring-brand">{texts.retry}</button>
        </div>
      ) : null}
      {shown.length > 0 ? (
        <div className="min-h-0 overflow-y-auto">
          <ResultRows hits={shown} agents={mentions.agents} titleOf={mentions.titleOf} texts={texts}
            onOpen={(hit) => {
              close();
              mentions.openAt(hit.conversation_id, hit.message_id);
            }} />
        </div>
      ) : null}
    </section>
  );
}
