// The tools an agent can use (with blocking), or, on a back end without tools, its rights.
import { useState } from 'react';
import { FormNotice, QuietButton, SettingsCard, cn } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import { grantLabel, grantLine } from '../../wording';
import type { GrantRow } from '../settingsRows';
import type { AgentTools } from './agentData';
import { toolsByOrigin } from './toolsByOrigin';
import { timeText } from './timeText';

interface GrantsProps {
  texts: Texts;
  grants: readonly GrantRow[];
  lastUse: ReadonlyMap<string, string>;
  revokeGrant(grantId: string): Promise<void>;
}

function useFailure() {
  const [error, setError] = useState<string | null>(null);
  const run = async (work: () => Promise<void>) => {
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure));
    }
  };
  return { error, run };
}

function grantDetail(grant: GrantRow, lastUse: ReadonlyMap<string, string>, texts: Texts): string {
  const used = lastUse.get(grant.id);
  return used ? `${grantLine(grant, texts)} · ${texts.lastUsed} ${timeText(used)}` : grantLine(grant, texts);
}

export function RightsCard({ texts, grants, lastUse, revokeGrant }: GrantsProps) {
  const { error, run } = useFailure();
  return (
    <SettingsCard title={texts.rights}>
      {grants.length === 0 ? (
        <p className="text-sm text-ink-faint">{texts.noRights}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-line">
          {grants.map((grant) => (
            <li key={grant.id} className="flex items-center gap-3 py-2">
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm text-ink">{grantLabel(grant, texts)}</p>
                <p className="truncate text-xs text-ink-faint">{grantDetail(grant, lastUse, texts)}</p>
              </div>
              <QuietButton onClick={() => void run(() => revokeGrant(grant.id))}>{texts.revoke}</QuietButton>
            </li>
          ))}
        </ul>
      )}
      <FormNotice className="mt-2" error={error} />
    </SettingsCard>
  );
}

export function ToolsCard({ texts, grants, lastUse, revokeGrant, tools }: GrantsProps & { tools: AgentTools }) {
  const { error, run } = useFailure();
  const groups = toolsByOrigin(tools.tools, texts);
  return (
    <SettingsCard title={texts.toolsTitle} subtitle={texts.toolsHint}>
      {groups.length === 0 ? <p className="text-sm text-ink-faint">{texts.toolsNone}</p> : null}
      <div className="flex flex-col gap-4">
        {groups.map((group) => (
          <section key={group.origin} aria-label={group.title}>
            <h3 className="mb-1 text-xs font-semibold uppercase tracking-wide text-ink-faint">{group.title}</h3>
            <ul className="flex flex-col divide-y divide-line">
              {group.tools.map((tool) => {
                const grant = tool.grant_id ? grants.find((row) => row.id === tool.grant_id) : undefined;
                return (
                  <li key={tool.name} data-tool={tool.name} className="flex items-center gap-3 py-2">
                    <div className="min-w-0 flex-1">
                      <p className="flex min-w-0 items-center gap-2">
                        <span className={cn('truncate text-sm text-ink', !grant && group.origin !== 'connector' && 'font-mono text-xs', tool.blocked && 'opacity-50')}>
                          {grant ? grantLabel(grant, texts) : tool.name}
                        </span>
                        {tool.blocked ? <span className="shrink-0 rounded-full bg-danger-fill px-2 py-0.5 text-xs text-danger">{texts.toolBlocked}</span> : null}
                      </p>
                      {grant ? <p className="truncate text-xs text-ink-faint">{grantDetail(grant, lastUse, texts)}</p> : null}
                    </div>
                    <QuietButton onClick={() => void run(() => tools.setBlocked(tool.name, !tool.blocked))}>{tool.blocked ? texts.toolUnblock : texts.toolBlock}</QuietButton>
                    {grant ? <QuietButton onClick={() => void run(() => revokeGrant(grant.id))}>{texts.revoke}</QuietButton> : null}
                  </li>
                );
              })}
            </ul>
          </section>
        ))}
      </div>
      <FormNotice className="mt-2" error={error} />
    </SettingsCard>
  );
}
