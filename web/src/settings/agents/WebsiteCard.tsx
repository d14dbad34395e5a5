import { useEffect, useId, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import { Field, inputClass, PrimaryButton, QuietButton, SettingsCard, Switch } from '../../kit';
import { BACKEND_URL } from '../../backend/config';
import type { Texts } from '../../texts';
import type { AgentRow } from '../settingsRows';
import { originsOf, sameList, snippetOf } from './agentRules';

interface WebsiteCardProps {
  texts: Texts;
  agent: AgentRow;
  busy: boolean;
  /** Saves the agent with these fields changed. */
  save(fields: Partial<AgentRow>): void;
}

export function WebsiteCard({ texts, agent, busy, save }: WebsiteCardProps) {
  const id = useId();
  const stored = agent.publication_origins ?? [];
  const [typed, setTyped] = useState(stored.join(', '));
  const [copied, setCopied] = useState(false);
  useEffect(() => setTyped((agent.publication_origins ?? []).join(', ')), [agent.id, agent.publication_origins]);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);

  const origins = originsOf(typed);
  const snippet = agent.publication_key ? snippetOf(BACKEND_URL, agent.publication_key) : null;
  const copy = async () => {
    if (!snippet) return;
    try {
      await navigator.clipboard.writeText(snippet);
      setCopied(true);
    } catch {
      // The line stays on screen to copy by hand.
    }
  };

  return (
    <SettingsCard title={texts.website}>
      <Switch label={texts.publish} hint={texts.publishHint} checked={Boolean(agent.published)} disabled={busy} onChange={(published) => save({ published })} />
      {agent.published ? (
        <div className="mt-4 flex items-end gap-2">
          <Field className="min-w-0 flex-1" label={texts.websites} hint={texts.websitesHint} htmlFor={`${id}-sites`}>
            <input id={`${id}-sites`} className={inputClass} placeholder="https://" value={typed} onChange={(event) => setTyped(event.target.value)} />
          </Field>
          {sameList(origins, stored) ? null : (
            <PrimaryButton type="button" className="mb-5" disabled={busy} onClick={() => save({ publication_origins: origins })}>
              {texts.save}
            </PrimaryButton>
          )}
        </div>
      ) : null}
      {snippet ? (
        <div className="mt-4">
          <p className="mb-1.5 text-sm font-medium text-ink">{texts.snippet}</p>
          <div className="flex items-start gap-2">
            <code data-testid="website-snippet" className="min-w-0 flex-1 break-all rounded-lg border border-line bg-track px-3 py-2 font-mono text-xs text-ink">
              {snippet}
            </code>
            <QuietButton aria-label={copied ? texts.copied : texts.copy} onClick={() => void copy()}>
              {copied ? <Check aria-hidden className="size-4 text-ok" /> : <Copy aria-hidden className="size-4" />}
              {copied ? texts.copied : texts.copy}
            </QuietButton>
          </div>
        </div>
      ) : null}
    </SettingsCard>
  );
}
