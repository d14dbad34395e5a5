import { useState } from 'react';
import { ChevronDown } from 'lucide-react';
import { AgentAvatar, AIBadge } from '../../faces';
import { ConfirmDialog, FormNotice, SettingsCard, Switch, cn } from '../../kit';
import { failureText } from '../../backend/errors';
import { fillAll, type Texts } from '../../texts';
import { grantLabel, grantLine } from '../../wording';
import type { Agent } from '../../backend/records';
import type { PaneProps } from '../SettingsSpace';
import type { GrantRow } from '../settingsRows';
import { accessSections, activeGrantsOf, agentThreadRows, agentsAfterSwitch, type AccessRow } from './accessRules';

export function AccessTab({ texts, space, data }: PaneProps) {
  const agents = space.agents.filter((agent) => agent.active);
  if (agents.length === 0) {
    return (
      <SettingsCard>
        <p className="text-sm text-ink-faint">{texts.accessNoAgent}</p>
      </SettingsCard>
    );
  }
  return (
    <div className="flex flex-col gap-3">
      {agents.map((agent) => (
        <AgentAccess key={agent.id} texts={texts} agent={agent} space={space} data={data} startOpen={agents.length === 1} />
      ))}
    </div>
  );
}

type Ask = { kind: 'remove'; row: AccessRow } | { kind: 'revoke'; grant: GrantRow };

interface AgentAccessProps {
  texts: Texts;
  agent: Agent;
  space: PaneProps['space'];
  data: PaneProps['data'];
  startOpen: boolean;
}

function AgentAccess({ texts, agent, space, data, startOpen }: AgentAccessProps) {
  const [open, setOpen] = useState(startOpen);
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [ask, setAsk] = useState<Ask | null>(null);
  const rows = agentThreadRows(agent.id, space.conversations, space.members, space.agents, texts.group);
  const { threads, groups } = accessSections(rows);
  const grants = activeGrantsOf(data.lists?.grants ?? [], agent.id);
  const sectionId = `access-${agent.id}`;
  const say = (text: string, values: Record<string, string>) => fillAll(text, { name: agent.first_name, ...values });

  const switchRow = async (row: AccessRow, on: boolean) => {
    setPending((was) => new Set(was).add(row.id));
    setError(null);
    setNotice(null);
    try {
      await space.setMembers(row.id, agentsAfterSwitch(space.members, row.id, agent.id, on));
      setNotice(say(on ? texts.accessAdded : texts.accessRemoved, { thread: row.name }));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setPending((was) => {
        const next = new Set(was);
        next.delete(row.id);
        return next;
      });
    }
  };

  const rowSwitch = (row: AccessRow) => {
    const lockedHint = say(texts.accessLockedDirect, {});
    const badge = row.home ? texts.homeThread : row.kind === 'direct' ? texts.accessDirect : texts.group;
    return (
      <li key={row.id} className="py-2" title={row.locked ? lockedHint : say(texts.accessSwitchLabel, { thread: row.name })}>
        <Switch
          label={row.name}
          badge={<span className="rounded-full bg-track px-2 py-0.5 text-xs text-ink-soft">{badge}</span>}
          hint={row.locked ? lockedHint : row.automatic ? texts.accessAutomatic : undefined}
          checked={row.member || row.locked}
          disabled={row.locked || pending.has(row.id)}
          onChange={(on) => (on ? void switchRow(row, true) : setAsk({ kind: 'remove', row }))}
        />
      </li>
    );
  };

  // The agent's own direct thread comes first, always on.
  const ordered = [...threads].sort((a, b) => Number(b.locked) - Number(a.locked));

  return (
    <SettingsCard className="p-0 sm:p-0">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={sectionId}
        onClick={() => setOpen(!open)}
        className="flex w-full items-center gap-3 rounded-xl p-4 text-left hover:bg-track/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand sm:p-5"
      >
        <AgentAvatar agent={agent} size={40} />
        <span className="min-w-0 flex-1">
          <span className="flex min-w-0 items-center gap-2">
            <span className="truncate font-semibold text-ink">{[agent.first_name, agent.last_name].filter(Boolean).join(' ')}</span>
            <AIBadge label={texts.ai} title={texts.aiAgent} />
          </span>
          <span className="block truncate text-sm text-ink-soft">{agent.role || '—'}</span>
          <span className="block truncate text-xs text-ink-faint">
            {texts.accessThreads} {threads.length} · {texts.accessGroups} {groups.filter((row) => row.member).length} · {texts.accessResources} {grants.length}
          </span>
        </span>
        <ChevronDown aria-hidden className={cn('size-4 shrink-0 text-ink-faint transition-transform', open && 'rotate-180')} />
      </button>
      {open ? (
        <div id={sectionId} className="flex flex-col gap-5 border-t border-line p-4 sm:p-5">
          <section aria-label={texts.accessThreads}>
            <h3 className="text-xs font-semibold uppercase tracking-wide text-ink-faint">{texts.accessThreads}</h3>
            {ordered.length ? <ul className="divide-y divide-line">{ordered.map(rowSwitch)}</ul> : <p className="mt-1 text-sm text-ink-faint">{texts.accessNoThread}</p>}
          </section>
          <section aria-label={texts.accessGroups}>
            <h3 className="text-xs font-semibold uppercase tracking-wide text-ink-faint">{texts.accessGroups}</h3>
            {groups.length ? <ul className="divide-y divide-line">{groups.map(rowSwitch)}</ul> : <p className="mt-1 text-sm text-ink-faint">{texts.accessNoGroup}</p>}
          </section>
          <section aria-label={texts.accessResources}>
            <h3 className="text-xs font-semibold uppercase tracking-wide text-ink-faint">{texts.accessResources}</h3>
            {grants.length ? (
              <ul className="divide-y divide-line">
                {grants.map((grant) => (
                  <li key={grant.id} className="flex items-center gap-3 py-2">
                    <div className="min-w-0 flex-1">
                      <p className="truncate text-sm text-ink">{grantLabel(grant, texts)}</p>
                      <p className="truncate text-xs text-ink-faint">{grantLine(grant, texts)}</p>
                    </div>
                    <button type="button" onClick={() => setAsk({ kind: 'revoke', grant })} className="rounded-md px-2 py-1 text-sm font-medium text-danger hover:bg-danger-fill">
                      {texts.accessRevoke}
                    </button>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="mt-1 text-sm text-ink-faint">{texts.noRights}</p>
            )}
          </section>
          <FormNotice error={error} notice={notice} />
        </div>
      ) : null}
      {ask?.kind === 'remove' ? (
        <ConfirmDialog
          text={say(texts.accessRemoveConfirm, { thread: ask.row.name })}
          confirmLabel={texts.accessRemove}
          cancelLabel={texts.cancel}
          onConfirm={() => switchRow(ask.row, false)}
          onClose={() => setAsk(null)}
        />
      ) : null}
      {ask?.kind === 'revoke' ? (
        <ConfirmDialog
          text={say(texts.accessRevokeConfirm, { target: grantLabel(ask.grant, texts) })}
          confirmLabel={texts.accessRevoke}
          cancelLabel={texts.cancel}
          onConfirm={async () => {
            setError(null);
            try {
              await data.revokeGrant(ask.grant.id);
              setNotice(say(texts.accessRevoked, { target: grantLabel(ask.grant, texts) }));
            } catch (failure) {
              setError(failureText(failure));
            }
          }}
          onClose={() => setAsk(null)}
        />
      ) : null}
    </SettingsCard>
  );
}
