import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Archive, Plus, Trash2, X } from 'lucide-react';
import { AgentAvatar, AIBadge } from '../../faces';
import { DangerButton, FormNotice, inputClass, OpenThreadButton, PrimaryButton, QuietButton, SettingsCard, UndoLine } from '../../kit';
import { failureText } from '../../backend/errors';
import { fill, type Texts } from '../../texts';
import { watchScheduleText } from '../../wording';
import type { Agent } from '../../backend/records';
import { planLimitText } from '../plans';
import { Roster, RosterHeader } from '../Roster';
import type { PaneProps } from '../SettingsSpace';
import type { AgentRow } from '../settingsRows';
import { ActivityCard } from './ActivityCard';
import { AgentForm } from './AgentForm';
import { blankAgent, draftProblem, firstSelected, keywordsOf } from './agentRules';
import { useAgentActivity, useAgentTools } from './agentData';
import { DeleteAgentDialog } from './DeleteAgentDialog';
import { RightsCard, ToolsCard } from './GrantsCards';
import { WebsiteCard } from './WebsiteCard';

type Mode = { kind: 'details' } | { kind: 'editing' } | { kind: 'creating' };

export function AgentsTab({ client, texts, space, data, focus, openAgentThread }: PaneProps) {
  const isOwner = space.isOwner;
  const agents = space.agents;
  const lists = data.lists;
  const [chosen, setChosen] = useState<string | null>(() => firstSelected(agents, focus));
  const [mode, setMode] = useState<Mode>({ kind: 'details' });
  const [notice, setNotice] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [undo, setUndo] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const selectedId = chosen && agents.some((agent) => agent.id === chosen) ? chosen : mode.kind === 'creating' ? null : firstSelected(agents, null);
  const selected = agents.find((agent) => agent.id === selectedId) ?? null;
  const [draft, setDraft] = useState<AgentRow>(() => selected ?? blankAgent(lists?.runtimes ?? [], isOwner));

  // A new view of the tab starts at its top, not where the last one was scrolled to.
  const top = useRef<HTMLDivElement>(null);
  // In braces: newer engines answer scrollIntoView with a promise, which an effect must not return.
  useEffect(() => {
    top.current?.scrollIntoView?.({ block: 'nearest' });
  }, [mode.kind, selectedId]);

  // The draft follows the chosen agent while nothing is being edited.
  useEffect(() => {
    if (mode.kind === 'details' && selected) setDraft(selected);
  }, [mode.kind, selected]);

  const grants = (lists?.grants ?? []).filter((grant) => grant.agent_id === selectedId);
  const tools = useAgentTools(client, isOwner ? selectedId : null, grants.map((grant) => grant.id).join(','));
  const activity = useAgentActivity(client, selectedId);

  const clear = () => {
    setNotice(null);
    setError(null);
    setUndo(null);
  };

  const act = async (work: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setNotice(null);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(planLimitText(failureText(failure), texts));
    } finally {
      setBusy(false);
    }
  };

  const save = (row: AgentRow) =>
    act(async () => {
      const problem = draftProblem(row, texts);
      if (problem) throw new Error(problem);
      const saved = await data.saveAgent(row);
      setChosen(saved.id ?? null);
      setDraft(saved);
      setMode({ kind: 'details' });
      setNotice(texts.saved);
    });

  const choose = (key: string) => {
    clear();
    if (key === NEW) {
      setChosen(null);
      setDraft(blankAgent(lists?.runtimes ?? [], isOwner));
      setMode({ kind: 'creating' });
      return;
    }
    setChosen(key);
    setMode({ kind: 'details' });
  };

  const entries = agents.map((agent) => ({
    key: agent.id,
    face: <AgentAvatar agent={agent} size={28} />,
    name: (
      <span className="flex min-w-0 items-center gap-1.5">
        <span className="truncate">{agent.first_name}</span>
        <AIBadge label={texts.ai} title={texts.aiAgent} />
      </span>
    ),
    faded: !agent.active,
  }));

  const cancel = () => {
    clear();
    if (mode.kind === 'creating') setChosen(firstSelected(agents, null));
    else if (selected) setDraft(selected);
    setMode({ kind: 'details' });
  };

  const archive = (agent: Agent) =>
    act(async () => {
      await data.archiveAgent(agent.id);
      setUndo(fill(texts.archivedAgentLine, { name: agent.first_name }));
    });
  const reactivate = (agent: Agent) =>
    act(async () => {
      await data.restoreAgent(agent.id);
      setNotice(fill(texts.reactivatedLine, { name: agent.first_name }));
    });

  let body: ReactNode;
  if (mode.kind !== 'details') {
    body = (
      <AgentForm
        key={selectedId ?? 'new'}
        texts={texts}
        draft={draft}
        creating={mode.kind === 'creating'}
        isOwner={isOwner}
        runtimes={lists?.runtimes ?? []}
        error={error}
        busy={busy}
        onDraft={setDraft}
        onSave={() => void save(draft)}
        onCancel={cancel}
        uploadPicture={data.uploadPicture}
      />
    );
  } else if (selected) {
    const runtimeName = selected.runtime_id ? lists?.runtimes.find((runtime) => runtime.id === selected.runtime_id)?.name : null;
    const keywords = keywordsOf(selected.keywords);
    body = (
      <>
        <RosterHeader
          face={<AgentAvatar agent={selected} size={64} />}
          name={[selected.first_name, selected.last_name].filter(Boolean).join(' ')}
          mark={<AIBadge label={texts.ai} title={texts.aiAgent} />}
          state={selected.active ? null : texts.inactive}
          lines={[`${selected.role || '—'} · @${selected.handle}`, isOwner ? `${texts.runtime} ${runtimeName ?? texts.pVell}` : null]}
          actions={
            selected.active ? (
              <>
                <OpenThreadButton title={fill(texts.openThreadWith, { name: selected.first_name })} onClick={() => openAgentThread(selected.id)} />
                <QuietButton onClick={() => (clear(), setMode({ kind: 'editing' }))}>{texts.edit}</QuietButton>
              </>
            ) : isOwner ? (
              <QuietButton disabled={busy} onClick={() => void reactivate(selected)}>
                {texts.reactivate}
              </QuietButton>
            ) : null
          }
        >
          {undo ? (
            <UndoLine
              className="mt-3"
              text={undo}
              undoLabel={texts.undo}
              onUndo={() => {
                setUndo(null);
                void act(() => data.restoreAgent(selected.id));
              }}
            />
          ) : null}
        </RosterHeader>

        <SettingsCard title={texts.behaviour}>
          <p className="whitespace-pre-wrap text-sm text-ink">{selected.doctrine || '—'}</p>
          <div className="mt-3 flex flex-wrap gap-1.5">
            {keywords.length ? (
              keywords.map((word) => (
                <span key={word} className="rounded-full bg-track px-2 py-0.5 text-xs text-ink-soft">
                  {word}
                </span>
              ))
            ) : (
              <span className="text-xs text-ink-faint">{texts.noKeywords}</span>
            )}
          </div>
        </SettingsCard>

        {isOwner ? <StandingCard texts={texts} agentId={selected.id} data={data} /> : null}
        {isOwner && selected.active ? <WebsiteCard texts={texts} agent={selected} busy={busy} save={(fields) => void save({ ...selected, ...fields })} /> : null}
        {isOwner ? <WatchesCard texts={texts} agentId={selected.id} data={data} /> : null}
        {isOwner ? (
          tools.supported ? (
            <ToolsCard texts={texts} grants={grants} lastUse={activity.lastUse} revokeGrant={data.revokeGrant} tools={tools} />
          ) : (
            <RightsCard texts={texts} grants={grants} lastUse={activity.lastUse} revokeGrant={data.revokeGrant} />
          )
        ) : null}
        <ActivityCard texts={texts} activity={activity} />
        {isOwner ? (
          <SettingsCard title={texts.dangerZone}>
            <div className="flex flex-col gap-4">
              {selected.active ? (
                <div className="flex items-center gap-4">
                  <p className="min-w-0 flex-1 text-sm text-ink-soft">{texts.archiveAgentHint}</p>
                  <DangerButton disabled={busy} onClick={() => void archive(selected)}>
                    <Archive aria-hidden className="size-4" />
                    {texts.archiveAgent}
                  </DangerButton>
                </div>
              ) : null}
              <div className="flex items-center gap-4">
                <p className="min-w-0 flex-1 text-sm text-ink-soft">{texts.deleteAgentHint}</p>
                <DangerButton disabled={busy} onClick={() => setDeleting(true)}>
                  <Trash2 aria-hidden className="size-4" />
                  {texts.delete}
                </DangerButton>
              </div>
            </div>
          </SettingsCard>
        ) : null}
        <FormNotice error={error} notice={notice} />
        {deleting ? (
          <DeleteAgentDialog
            client={client}
            texts={texts}
            agent={selected}
            onClose={() => setDeleting(false)}
            onArchive={async () => {
              await data.archiveAgent(selected.id);
              setUndo(fill(texts.archivedAgentLine, { name: selected.first_name }));
            }}
            onDelete={async () => {
              clear();
              await data.deleteAgent(selected.id);
              setChosen(firstSelected(agents.filter((agent) => agent.id !== selected.id), null));
            }}
          />
        ) : null}
      </>
    );
  } else {
    body = <FormNotice error={error} notice={notice} />;
  }

  return (
    <Roster
      label={texts.tabAgents}
      entries={entries}
      selected={mode.kind === 'creating' ? null : selectedId}
      onSelect={choose}
      last={{ label: texts.newAgent, icon: <Plus className="size-3.5" />, action: () => choose(NEW) }}
    >
      <div ref={top} className="-mb-4 scroll-mt-4" />
      {body}
    </Roster>
  );
}

const NEW = '\u0000new';

interface ListCardProps {
  texts: Texts;
  agentId: string;
  data: PaneProps['data'];
}

function useRun() {
  const [error, setError] = useState<string | null>(null);
  const run = async (work: () => Promise<void>) => {
    setError(null);
    try {
      await work();
      return true;
    } catch (failure) {
      setError(failureText(failure));
      return false;
    }
  };
  return { error, run };
}

function StandingCard({ texts, agentId, data }: ListCardProps) {
  const memories = (data.lists?.memories ?? []).filter((memory) => memory.agent_id === agentId);
  const [text, setText] = useState('');
  const { error, run } = useRun();
  const input = useRef<HTMLInputElement>(null);
  const add = async () => {
    const content = text.trim();
    if (!content) return;
    if (await run(() => data.addMemory(agentId, content, 7))) setText('');
  };
  return (
    <SettingsCard title={texts.standing}>
      {memories.length ? (
        <ul className="mb-3 flex flex-col divide-y divide-line">
          {memories.map((memory) => (
            <li key={memory.id} className="group flex items-start gap-2 py-2">
              <p className="min-w-0 flex-1 whitespace-pre-wrap text-sm text-ink">{memory.content}</p>
              <button
                type="button"
                aria-label="×"
                onClick={() => void run(() => data.removeMemory(memory.id))}
                className="rounded p-1 text-ink-faint opacity-0 hover:bg-track hover:text-ink focus-visible:opacity-100 group-hover:opacity-100"
              >
                <X aria-hidden className="size-3.5" />
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <form
        className="flex gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <input ref={input} className={inputClass} placeholder={texts.addInstruction} aria-label={texts.addInstruction} value={text} onChange={(event) => setText(event.target.value)} />
        <PrimaryButton disabled={!text.trim()}>{texts.add}</PrimaryButton>
      </form>
      <FormNotice className="mt-2" error={error} />
    </SettingsCard>
  );
}

function WatchesCard({ texts, agentId, data }: ListCardProps) {
  const watches = (data.lists?.watches ?? []).filter((watch) => watch.agent_id === agentId);
  const { error, run } = useRun();
  return (
    <SettingsCard title={texts.watches}>
      {watches.length === 0 ? (
        <p className="text-sm text-ink-faint">{texts.noWatches}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-line">
          {watches.map((watch) => (
            <li key={watch.id} className="flex items-center gap-3 py-2">
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm text-ink">{watch.what}</p>
                <p className="truncate text-xs text-ink-faint">{watchScheduleText(watch.next_at, watch.every, texts)}</p>
              </div>
              <QuietButton onClick={() => void run(() => data.stopWatch(watch.id))}>{texts.stopWatch}</QuietButton>
            </li>
          ))}
        </ul>
      )}
      <FormNotice className="mt-2" error={error} />
    </SettingsCard>
  );
}
