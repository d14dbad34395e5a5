import { useState } from 'react';
import { Globe, Inbox, Mic, Search } from 'lucide-react';
import { SpaceMark } from '../brand/SpaceMark';
import { AgentAvatar, displayName } from '../faces';
import { inputClass, Select, SettingsCard, cn } from '../kit';
import { fill, type Texts } from '../texts';
import type { PaneProps } from '../settings/SettingsSpace';
import type { ReplyModeRow } from '../settings/access/accessRules';
import { timeText } from '../settings/agents/timeText';
import { useOnce, useSupervisionFeed } from './SupervisionFeed';
import { personFeed, supervisedThreads, supervisionEntry, weekByPerson, type Scope, type SupervisionEntry, type WeekRow } from './supervisionRules';
import { modesLine, weekLine, weekName } from './supervisionWording';

export function SupervisionTab({ client, texts, space, openThread }: PaneProps) {
  const spaceId = space.family?.id ?? null;
  const [scope, setScope] = useState<Scope>('all');
  const [agentId, setAgentId] = useState('');
  const [personId, setPersonId] = useState('');
  const [search, setSearch] = useState('');
  const others = space.people.filter((person) => !person.is_owner);
  const withPeople = others.length > 0;

  const threadIds = supervisedThreads(space.conversations, space.members, agentId || null, scope, personId || null);
  const feed = useSupervisionFeed(client, threadIds, search);
  const week = useOnce<WeekRow>(() => client.rpc('space_week', { p_family_id: spaceId }), withPeople && Boolean(spaceId), spaceId ?? '');
  const modes = useOnce<ReplyModeRow>(() => client.rpc('space_reply_modes', { p_family_id: spaceId }), withPeople && Boolean(spaceId), spaceId ?? '');

  const all = feed.messages.map((message) => supervisionEntry(message, space.conversations, space.agents));
  const chosen = personId ? personFeed(all, personId) : null;
  const entries = chosen ? chosen.entries : all;
  const weeks = week.ok ? weekByPerson(week.rows, space.agents) : [];
  const modeText = personId && modes.ok ? modesLine(modes.rows, personId, space.agents, texts) : null;

  const empty = search.trim() ? texts.supervisionNoMatch : personId ? texts.supervisionPersonEmpty : texts.supervisionEmpty;

  return (
    <div className="flex flex-col gap-4">
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-[1fr_1fr_1fr_1.3fr]" role="search">
        <Select
          label={texts.supervisionScope}
          value={scope}
          onChange={setScope}
          options={[
            { value: 'all' as const, label: texts.supervisionScopeAll },
            { value: 'internal' as const, label: texts.supervisionScopeInternal },
            { value: 'public' as const, label: texts.supervisionScopePublic },
          ]}
        />
        <Select label={texts.tabAgents} value={agentId} onChange={setAgentId} options={[{ value: '', label: texts.supervisionAll }, ...space.agents.map((agent) => ({ value: agent.id, label: agent.first_name }))]} />
        {withPeople ? (
          <Select
            label={texts.tabPeople}
            value={personId}
            onChange={setPersonId}
            options={[{ value: '', label: texts.supervisionEveryone }, ...others.map((person) => ({ value: person.account_id, label: displayName(person, texts.someone) }))]}
          />
        ) : null}
        <label className="relative block">
          <Search aria-hidden className="pointer-events-none absolute left-3 top-1/2 size-4 -translate-y-1/2 text-ink-faint" />
          <input type="search" className={cn(inputClass, 'pl-9')} placeholder={texts.supervisionSearch} aria-label={texts.supervisionSearch} value={search} onChange={(event) => setSearch(event.target.value)} />
        </label>
      </div>

      {chosen ? (
        <SettingsCard>
          <p className="flex flex-wrap items-center gap-2 text-sm text-ink">
            <span data-testid="held-count" className={cn('rounded-full px-2.5 py-0.5', chosen.held ? 'bg-brand-fill text-brand-deep' : 'bg-track text-ink-soft')}>
              {fill(texts.supervisionHeldCount, { count: feed.loading ? '…' : chosen.held })}
            </span>
          </p>
          {modeText ? <p className="mt-2 text-sm text-ink-soft">{modeText}</p> : null}
        </SettingsCard>
      ) : weeks.length ? (
        <SettingsCard title={texts.supervisionWeek} subtitle={texts.supervisionWeekHint}>
          <ul className="flex flex-col gap-1" data-testid="supervision-week">
            {weeks.map((person) => (
              <li key={person.accountId}>
                <button type="button" onClick={() => setPersonId(person.accountId)} className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-track focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand">
                  <span className="min-w-0 flex-1">
                    <span className="block truncate text-sm font-medium text-ink">{weekName(person, space.people, texts)}</span>
                    <span className="block truncate text-xs text-ink-faint">{weekLine(person, texts)}</span>
                  </span>
                  {person.held > 0 ? <span className="shrink-0 rounded-full bg-brand-fill px-2.5 py-0.5 text-xs text-brand-deep">{fill(texts.supervisionWeekHeld, { count: person.held })}</span> : null}
                </button>
              </li>
            ))}
          </ul>
        </SettingsCard>
      ) : null}

      <SettingsCard>
        {feed.failure ? (
          <p role="alert" className="mb-3 text-sm text-danger">
            {texts.supervisionFailed}
          </p>
        ) : null}
        {feed.loading ? (
          <p className="text-sm text-ink-faint" aria-busy="true">
            …
          </p>
        ) : entries.length === 0 ? (
          feed.failure ? null : (
            <div className="flex items-center gap-3 text-sm text-ink-faint">
              <Inbox aria-hidden className="size-5 shrink-0" />
              <p>{empty}</p>
            </div>
          )
        ) : (
          <>
            <p className="mb-2 text-xs text-ink-faint">{fill(texts.supervisionShown, { count: entries.length })}</p>
            <ul className="flex flex-col divide-y divide-line" data-testid="supervision-feed">
              {entries.map((entry) => (
                <li key={entry.id} data-entry={entry.id}>
                  <EntryButton entry={entry} texts={texts} space={space} openThread={openThread} />
                </li>
              ))}
            </ul>
          </>
        )}
      </SettingsCard>
    </div>
  );
}

function senderLabel(entry: SupervisionEntry, space: PaneProps['space'], texts: Texts): string {
  if (entry.sender === 'agent') return entry.agent?.first_name ?? texts.someone;
  if (entry.sender === 'system') return texts.supervisionSystem;
  if (entry.sender === 'visitor') return texts.visitor;
  if (entry.senderId && entry.senderId === space.me) return texts.you;
  const person = space.people.find((candidate) => candidate.account_id === entry.senderId);
  return person ? displayName(person, texts.someone) : texts.someone;
}

function threadLabel(entry: SupervisionEntry, texts: Texts): string {
  const thread = entry.conversation;
  if (!thread) return texts.activityDirect;
  if (thread.kind === 'public') return `${texts.website} · ${thread.title ?? ''}`.trim();
  if (thread.kind === 'group' && thread.title) return thread.title;
  return texts.activityDirect;
}

function Face({ entry, label }: { entry: SupervisionEntry; label: string }) {
  if (entry.sender === 'agent' && entry.agent) return <AgentAvatar agent={entry.agent} size={28} />;
  if (entry.sender === 'system') return <SpaceMark size={28} />;
  const circle = 'inline-flex size-7 shrink-0 items-center justify-center rounded-full bg-track text-xs font-semibold text-ink-soft';
  if (entry.sender === 'visitor') {
    return (
      <span aria-hidden className={circle}>
        <Globe className="size-4" />
      </span>
    );
  }
  return (
    <span aria-hidden className={circle}>
      {Array.from(label)[0]?.toLocaleUpperCase() ?? '?'}
    </span>
  );
}

function EntryButton({ entry, texts, space, openThread }: { entry: SupervisionEntry; texts: Texts; space: PaneProps['space']; openThread(id: string): void }) {
  const label = senderLabel(entry, space, texts);
  const voice = entry.kind === 'audio';
  const text = entry.proposed ? `${texts.activityProposed} ${entry.proposed}` : (entry.text ?? (voice ? texts.supervisionVoice : texts.file));
  return (
    <button
      type="button"
      disabled={!entry.conversation}
      onClick={() => entry.conversation && openThread(entry.conversation.id)}
      className="flex w-full items-start gap-3 rounded-lg px-2 py-2.5 text-left hover:bg-track focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand disabled:cursor-default"
    >
      <Face entry={entry} label={label} />
      <span className="min-w-0 flex-1">
        <span className="flex min-w-0 items-center gap-2 text-xs">
          <span className="shrink-0 font-semibold text-ink">{label}</span>
          <span className="min-w-0 truncate text-ink-faint">{threadLabel(entry, texts)}</span>
          {entry.heldFor ? <span className="shrink-0 rounded-full bg-brand-fill px-2 py-0.5 text-brand-deep">{texts.supervisionHeld}</span> : null}
          <span className="ml-auto shrink-0 text-ink-faint">{timeText(entry.at)}</span>
        </span>
        <span className="mt-0.5 line-clamp-2 text-sm text-ink-soft">
          {voice ? <Mic aria-label={texts.supervisionVoice} className="mr-1 inline size-3.5 align-[-2px]" /> : null}
          {text}
        </span>
      </span>
    </button>
  );
}
