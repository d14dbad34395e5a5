import { SettingsCard, cn } from '../../kit';
import type { Texts } from '../../texts';
import { fill } from '../../texts';
import { grantLabel, grantModeText } from '../../wording';
import type { AgentActivity } from './agentData';
import { weekActivity, type ActivityEntry } from './activity';
import { timeText } from './timeText';

const DOT: Readonly<Record<string, string>> = { done: 'bg-ok', error: 'bg-danger', running: 'bg-brand', pending: 'bg-brand' };
const KNOWN_KINDS = ['tag', 'connector'];

/** "Last 7 days: 3 replies · 1 cards · 0 errors", once the turns are read. */
export function activitySubtitle(entries: readonly ActivityEntry[] | null, texts: Texts, now?: number): string {
  if (!entries) return '…';
  const week = weekActivity(entries, now);
  return fill(texts.activityWeek, { turns: week.turns, cards: week.cards, errors: week.errors });
}

function accessLine(entry: ActivityEntry, texts: Texts): string {
  return entry.access
    .map((use) => (KNOWN_KINDS.includes(use.kind) ? `${grantLabel(use, texts)} (${grantModeText(use, texts)})` : use.target))
    .join(', ');
}

function Outcome({ entry, texts }: { entry: ActivityEntry; texts: Texts }) {
  if (entry.status === 'skipped') return <p className="text-sm text-ink-soft">{texts.activitySkipped}</p>;
  if (entry.error) return <p className="text-sm text-danger">{entry.error}</p>;
  if (entry.proposed) return <p className="text-sm text-ink-soft">{texts.activityProposed} {entry.proposed}</p>;
  if (entry.answered) return <p className="line-clamp-2 text-sm text-ink-soft">{entry.answered}</p>;
  return null;
}

export function ActivityCard({ texts, activity }: { texts: Texts; activity: AgentActivity }) {
  const { entries, threads } = activity;
  return (
    <SettingsCard title={texts.activity} subtitle={activitySubtitle(entries, texts)}>
      {!entries ? (
        <p className="text-sm text-ink-faint">…</p>
      ) : entries.length === 0 ? (
        <p className="text-sm text-ink-faint">{texts.noActivity}</p>
      ) : (
        <ul className="flex max-h-96 flex-col gap-3 overflow-y-auto pr-1">
          {entries.map((entry) => {
            const thread = threads.get(entry.conversationId);
            const place = thread && thread.kind === 'group' && thread.title ? thread.title : texts.activityDirect;
            const when = [timeText(entry.at), entry.seconds !== null ? `${entry.seconds} s` : null].filter(Boolean).join(' · ');
            return (
              <li key={entry.id} className="flex gap-3">
                <span aria-hidden className={cn('mt-1.5 size-2 shrink-0 rounded-full', DOT[entry.status] ?? 'bg-line')} />
                <div className="min-w-0 flex-1">
                  <p className="flex min-w-0 items-baseline gap-2 text-xs text-ink-faint">
                    <span className="truncate font-medium text-ink">{place}</span>
                    <span className="shrink-0">{when}</span>
                  </p>
                  {entry.kind === 'confirm' ? (
                    <p className="truncate text-sm text-ink">{texts.activityConfirmed} {entry.asked}</p>
                  ) : entry.asked ? (
                    <p className="truncate text-sm text-ink">«{entry.asked}»</p>
                  ) : null}
                  <Outcome entry={entry} texts={texts} />
                  {entry.access.length ? <p className="truncate text-xs text-ink-faint">{texts.activityAccess} {accessLine(entry, texts)}</p> : null}
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </SettingsCard>
  );
}
