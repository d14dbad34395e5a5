import { useState } from 'react';
import { ScrollText, X } from 'lucide-react';
import { displayName } from '../../faces';
import { FormNotice, inputClass, PrimaryButton, Select, SettingsCard, Switch } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import type { PaneProps } from '../SettingsSpace';
import { ruleReachOf, rulesInForce, ruleTargetKey, type SpaceRule } from './accessRules';
import { useSpaceRules } from './accessData';

function ruleLine(rule: SpaceRule, space: PaneProps['space'], texts: Texts): string {
  const agent = rule.agent_id ? (space.agents.find((candidate) => candidate.id === rule.agent_id)?.first_name ?? texts.someone) : texts.rulesEveryAgent;
  let reach = texts.rulesEveryone;
  if (rule.account_id) {
    const person = space.people.find((candidate) => candidate.account_id === rule.account_id);
    reach = person ? displayName(person, texts.someone) : texts.someone;
  } else if (rule.conversation_id) {
    reach = space.conversations.find((thread) => thread.id === rule.conversation_id)?.title || texts.someone;
  }
  return [agent, reach, rule.importance >= 9 ? texts.rulesImportant : null].filter(Boolean).join(' · ');
}

export function RulesTab({ client, texts, space }: PaneProps) {
  const rules = useSpaceRules(client, space.family?.id ?? null);
  const [text, setText] = useState('');
  const [agentId, setAgentId] = useState('');
  const [reach, setReach] = useState('');
  const [important, setImportant] = useState(false);
  const [busy, setBusy] = useState(false);
  const [addError, setAddError] = useState<string | null>(null);
  const [endError, setEndError] = useState<string | null>(null);

  if (!rules.supported) {
    return (
      <SettingsCard>
        <p className="text-sm text-ink-soft">{texts.rulesUnsupported}</p>
      </SettingsCard>
    );
  }

  const shown = rulesInForce(rules.rules);
  const agentOptions = [{ value: '', label: texts.rulesEveryAgent }, ...space.agents.filter((agent) => agent.active).map((agent) => ({ value: agent.id, label: agent.first_name }))];
  const reachOptions = [
    { value: '', label: texts.rulesEveryone },
    ...space.people.filter((person) => !person.is_owner).map((person) => ({ value: ruleTargetKey({ kind: 'person', id: person.account_id }), label: displayName(person, texts.someone) })),
    ...space.conversations
      .filter((thread) => thread.kind === 'group' && !thread.archived_at)
      .map((thread) => ({ value: ruleTargetKey({ kind: 'thread', id: thread.id }), label: thread.title || texts.someone })),
  ];

  const add = async () => {
    if (!text.trim() || busy) return;
    setBusy(true);
    setAddError(null);
    const target = ruleReachOf(reach);
    try {
      const sent = text;
      await rules.add(sent, agentId || null, { accountId: target.kind === 'person' ? target.id : null, threadId: target.kind === 'thread' ? target.id : null }, important);
      // What was typed meanwhile, once the rule shows, is the next rule: it stays.
      setText((now) => (now === sent ? '' : now));
      setImportant(false);
    } catch (failure) {
      setAddError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <SettingsCard title={texts.rulesActive}>
        {!rules.loaded ? (
          <p className="text-sm text-ink-faint">…</p>
        ) : shown.length === 0 ? (
          <div className="flex items-start gap-3 text-sm text-ink-faint">
            <ScrollText aria-hidden className="mt-0.5 size-4 shrink-0" />
            <p>{texts.rulesNone}</p>
          </div>
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {shown.map((rule) => (
              <li key={rule.id} data-rule={rule.id} className="group flex items-start gap-3 py-2.5">
                <div className="min-w-0 flex-1">
                  <p className="whitespace-pre-wrap break-words text-sm text-ink">{rule.content}</p>
                  <p className="mt-0.5 truncate text-xs text-ink-faint">{ruleLine(rule, space, texts)}</p>
                </div>
                <button
                  type="button"
                  aria-label={texts.rulesEnd}
                  title={texts.rulesEnd}
                  onClick={() => {
                    setEndError(null);
                    rules.end(rule.id).catch((failure: unknown) => setEndError(failureText(failure)));
                  }}
                  className="rounded p-1 text-ink-faint opacity-0 hover:bg-track hover:text-ink focus-visible:opacity-100 group-hover:opacity-100"
                >
                  <X aria-hidden className="size-4" />
                </button>
              </li>
            ))}
          </ul>
        )}
        <FormNotice className="mt-2" error={endError} />
      </SettingsCard>

      <SettingsCard title={texts.rulesNew} subtitle={texts.rulesNewHint}>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void add();
          }}
        >
          <textarea rows={2} className={inputClass} aria-label={texts.rulesNew} placeholder={texts.rulesPlaceholder} value={text} onChange={(event) => setText(event.target.value)} />
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="flex flex-col gap-1.5 text-sm font-medium text-ink">
              {texts.tabAgents}
              <Select label={texts.tabAgents} value={agentId} options={agentOptions} onChange={setAgentId} />
            </div>
            <div className="flex flex-col gap-1.5 text-sm font-medium text-ink">
              {texts.rulesReach}
              <Select label={texts.rulesReach} value={reach} options={reachOptions} onChange={setReach} />
            </div>
          </div>
          <Switch label={texts.rulesImportant} hint={texts.rulesImportantHint} checked={important} onChange={setImportant} />
          <div className="flex items-center gap-3">
            <PrimaryButton disabled={!text.trim() || busy}>{texts.add}</PrimaryButton>
            <FormNotice error={addError} />
          </div>
        </form>
      </SettingsCard>
    </div>
  );
}
