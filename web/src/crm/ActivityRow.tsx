// One activity of a contact's timeline: its kind's icon, who and when, and its subject, which
// opens to its whole text when it is long or has a body.
import { useState } from 'react';
import { Bell, CalendarDays, CheckSquare, Mail, MailOpen, MessageSquare, Phone, RefreshCw, Sparkles, StickyNote, type LucideIcon } from 'lucide-react';
import { looksLikeMarkdown } from '../message/rules';
import { cn } from '../kit/cn';
import type { Texts } from '../texts';
import type { FoldedActivity } from './contactData';
import { shortDate } from './format';
import { pageLocale } from '../locale/formatLocale';

const ICONS: Record<string, LucideIcon> = {
  note: StickyNote, email_out: Mail, email_in: MailOpen, call: Phone, meeting: CalendarDays, message: MessageSquare,
  signal: Bell, enrichment: Sparkles, task: CheckSquare, system: RefreshCw,
};

export const LONG_SUBJECT = 110;

function Lines({ text }: { text: string }) {
  // Markdown shows as its lines, blank ones kept, never as markup.
  if (!looksLikeMarkdown(text)) return <>{text}</>;
  return <>{text.split('\n').map((line, i) => <span key={i} className="block min-h-[1lh]">{line}</span>)}</>;
}

export function ActivityRow({ activity, today, last, texts, now = new Date() }: { activity: FoldedActivity; today: boolean; last: boolean; texts: Texts; now?: Date }) {
  const [open, setOpen] = useState(activity.kind === 'note');
  const Icon = (Object.hasOwn(ICONS, activity.kind) ? ICONS[activity.kind] : null) ?? StickyNote;
  const kinds = texts.tamoActivityKind as Record<string, string>;
  const kindLabel = Object.hasOwn(kinds, activity.kind) ? kinds[activity.kind] : activity.kind;
  const time = new Date(activity.occurredAt);
  const when = today ? time.toLocaleTimeString(pageLocale(), { hour: '2-digit', minute: '2-digit' }) : shortDate(time, now);
  const opens = !!activity.body || (activity.subject?.length ?? 0) > LONG_SUBJECT;
  const text = (
    <>
      <span className="flex items-baseline gap-1.5 text-xs text-ink-faint">
        <span className="font-medium text-ink-soft">{kindLabel}</span>
        {activity.actor ? <span className="truncate">{activity.actor}</span> : null}
        {activity.count > 1 ? <span className="tabular-nums">× {activity.count}</span> : null}
        <time className="ml-auto shrink-0 tabular-nums" dateTime={activity.occurredAt} title={time.toLocaleString()}>{when}</time>
      </span>
      {activity.subject ? <span className={cn('mt-0.5 block text-sm text-ink', !open && 'line-clamp-2')}><Lines text={activity.subject} /></span> : null}
      {open && activity.body ? <span className="mt-1 block whitespace-pre-line text-sm text-ink-soft"><Lines text={activity.body} /></span> : null}
    </>
  );
  return (
    <li className="relative flex gap-3 pb-3" data-activity={activity.id}>
      {!last ? <span aria-hidden className="absolute bottom-0 left-[13px] top-7 w-px bg-line" /> : null}
      <span className="relative z-[1] mt-0.5 inline-flex size-7 shrink-0 items-center justify-center rounded-full border border-line bg-paper text-ink-soft">
        <Icon aria-hidden className="size-3.5" />
      </span>
      {opens ? (
        <button type="button" aria-expanded={open} title={open ? undefined : texts.tamoShowMore} onClick={() => setOpen((was) => !was)}
          className="min-w-0 flex-1 rounded-md text-left outline-none focus-visible:ring-2 focus-visible:ring-brand">
          {text}
        </button>
      ) : (
        <div className="min-w-0 flex-1">{text}</div>
      )}
    </li>
  );
}
