// The rows of the agent and person pickers: a press chooses or unchooses; arrows move along.
import type { KeyboardEvent, ReactNode } from 'react';
import { Check } from 'lucide-react';
import type { Agent, Person } from '../backend/records';
import { AgentAvatar } from '../faces/AgentAvatar';
import { AIBadge } from '../faces/AIBadge';
import { displayName } from '../faces/displayName';
import { PersonAvatar } from '../faces/PersonAvatar';
import { cn } from '../kit/cn';
import { fill, type Texts } from '../texts';
import { pageLocale } from '../locale/formatLocale';

const rowClass =
  'flex w-full min-w-0 items-center gap-3 rounded-lg px-2 py-1.5 text-left text-sm outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand';

/** Up and down arrows move the focus between the rows of one list. */
export function moveAlongRows(event: KeyboardEvent<HTMLElement>) {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>('[data-pick]')];
  const at = rows.indexOf(document.activeElement as HTMLElement);
  if (at < 0) return;
  event.preventDefault();
  rows[(at + (event.key === 'ArrowDown' ? 1 : -1) + rows.length) % rows.length]?.focus();
}

export function PickList({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={label} onKeyDown={moveAlongRows} className="space-y-0.5">
      {children}
    </div>
  );
}

export function AgentPickRow({ agent, place, onToggle, texts }: { agent: Agent; place: number | null; onToggle?: () => void; texts: Texts }) {
  const inner = (
    <>
      <AgentAvatar agent={agent} size={28} />
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1.5">
          <span className="truncate font-medium text-ink">{agent.first_name}</span>
          <AIBadge label={texts.ai} title={texts.aiAgent} />
        </span>
        {agent.role ? <span className="block truncate text-xs text-ink-faint">{agent.role}</span> : null}
      </span>
      {place !== null ? (
        <span aria-hidden className="inline-flex size-5 shrink-0 items-center justify-center rounded-full bg-brand-solid text-[11px] font-semibold text-brand-on">
          {place}
        </span>
      ) : null}
    </>
  );
  if (!onToggle) return <div className="flex items-center gap-3 px-2 py-1.5 text-sm">{inner}</div>;
  return (
    <button type="button" data-pick role="checkbox" aria-checked={place !== null} aria-label={place !== null ? `${agent.first_name} (${place})` : agent.first_name}
      onClick={onToggle} className={cn(rowClass, place !== null && 'bg-brand-fill hover:bg-brand-fill')}>
      {inner}
    </button>
  );
}

const lastSeen = (iso: string) => new Intl.DateTimeFormat(pageLocale(), { dateStyle: 'short', timeStyle: 'short' }).format(new Date(iso));

export function PersonPickRow({ person, picked, onToggle, texts }: { person: Person; picked?: boolean; onToggle?: () => void; texts: Texts }) {
  const name = displayName(person, texts.someone);
  const status = person.is_owner ? texts.personOwner : texts.personInvited;
  const seen = person.last_seen_at ? ` · ${fill(texts.personLastSeen, { when: lastSeen(person.last_seen_at) })}` : '';
  const inner = (
    <>
      <PersonAvatar person={person} name={name} size={28} />
      <span className="min-w-0 flex-1">
        <span className="block truncate font-medium text-ink">{name}</span>
        <span className="block truncate text-xs text-ink-faint">{status}{seen}</span>
      </span>
      {picked ? <Check aria-hidden className="size-4 shrink-0 text-brand" /> : null}
    </>
  );
  if (!onToggle) return <div data-account={person.account_id} className="flex items-center gap-3 px-2 py-1.5 text-sm">{inner}</div>;
  return (
    <button type="button" data-pick data-account={person.account_id} role="checkbox" aria-checked={!!picked} aria-label={name} onClick={onToggle}
      className={cn(rowClass, picked && 'bg-brand-fill hover:bg-brand-fill')}>
      {inner}
    </button>
  );
}
