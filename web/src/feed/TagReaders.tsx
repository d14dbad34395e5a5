// The agents that read a tag: the owner's agents of every space, given or withdrawn one by one.
import { useCallback, useEffect, useState } from 'react';
import { X } from 'lucide-react';
import type { TagItem } from '../app/navigation';
import { backend } from '../backend/client';
import type { Id } from '../backend/records';
import { ConfirmDialog } from '../kit/ConfirmDialog';
import type { SpaceState } from '../space/types';
import { fill, type Texts } from '../texts';

export interface Reader {
  agentId: Id;
  label: string;
  grantId?: Id;
}

export interface TagReadersState {
  reading: Reader[] | null;
  offered: Reader[];
  give(agentId: Id): Promise<void>;
  withdraw(grantId: Id): Promise<void>;
}

interface AgentRow {
  id: Id;
  first_name: string;
  family_id: Id;
}

/** The space's own agents first, then by label; a grant makes an agent a reader. */
export function readersOf(agents: readonly AgentRow[], spaces: readonly { id: Id; name: string }[], grants: readonly { id: Id; agent_id: Id }[], spaceId: Id): { reading: Reader[]; offered: Reader[] } {
  const label = (a: AgentRow) => (a.family_id === spaceId ? a.first_name : `${a.first_name} · ${spaces.find((s) => s.id === a.family_id)?.name ?? ''}`);
  const sorted = [...agents].sort((a, b) => Number(b.family_id === spaceId) - Number(a.family_id === spaceId) || label(a).localeCompare(label(b)));
  const reading: Reader[] = [];
  const offered: Reader[] = [];
  for (const agent of sorted) {
    const grant = grants.find((g) => g.agent_id === agent.id);
    if (grant) reading.push({ agentId: agent.id, label: label(agent), grantId: grant.id });
    else offered.push({ agentId: agent.id, label: label(agent) });
  }
  return { reading, offered };
}

export function useTagReaders(tagId: Id | null, space: Pick<SpaceState, 'me' | 'family'>): TagReadersState {
  const [lists, setLists] = useState<{ reading: Reader[] | null; offered: Reader[] }>({ reading: null, offered: [] });
  const [count, setCount] = useState(0);
  const me = space.me;
  const spaceId = space.family?.id ?? null;
  useEffect(() => {
    setLists({ reading: null, offered: [] });
    if (!tagId || !me || !spaceId) return;
    let current = true;
    void (async () => {
      const client = backend();
      const spaces = await client.from('families').select('id,name,owner_id').eq('owner_id', me);
      if (spaces.error) throw spaces.error;
      const ids = ((spaces.data ?? []) as { id: Id }[]).map((s) => s.id);
      const agents = ids.length ? await client.from('agents').select('id,first_name,family_id').in('family_id', ids) : { data: [], error: null };
      if (agents.error) throw agents.error;
      const grants = await client.from('agent_grants').select('id,agent_id').eq('kind', 'tag').eq('target', tagId).is('revoked_at', null).order('created_at');
      if (grants.error) throw grants.error;
      if (current) setLists(readersOf((agents.data ?? []) as AgentRow[], (spaces.data ?? []) as { id: Id; name: string }[], (grants.data ?? []) as { id: Id; agent_id: Id }[], spaceId));
    })().catch((error) => {
      console.error('tag readers', error);
      if (current) setLists({ reading: null, offered: [] });
    });
    return () => {
      current = false;
    };
  }, [tagId, me, spaceId, count]);

  const give = useCallback(async (agentId: Id) => {
    const { error } = await backend().from('agent_grants').insert({ agent_id: agentId, kind: 'tag', target: tagId, mode: 'read', scope: 'always', granted_by: me });
    if (error) throw error;
    setCount((n) => n + 1);
  }, [tagId, me]);
  const withdraw = useCallback(async (grantId: Id) => {
    const { error } = await backend().from('agent_grants').update({ revoked_at: new Date().toISOString() }).eq('id', grantId);
    if (error) throw error;
    setCount((n) => n + 1);
  }, []);
  return { ...lists, give, withdraw };
}

export function TagReaders({ readers, tag, texts }: { readers: TagReadersState; tag: TagItem; texts: Texts }) {
  const [asking, setAsking] = useState<Reader | null>(null);
  const [failed, setFailed] = useState(false);
  const run = (work: Promise<void>) => {
    setFailed(false);
    return work.catch((error) => {
      console.error('tag readers', error);
      setFailed(true);
    });
  };
  return (
    <div className="border-b border-line bg-paper px-4 py-3 text-sm" data-testid="tag-readers">
      <p className="text-ink-soft">{fill(texts.tagReadersHint, { tag: tag.name })}</p>
      {readers.reading === null ? (
        <p className="mt-2 text-ink-faint">…</p>
      ) : (
        <div className="mt-2 flex flex-wrap items-center gap-1.5">
          {readers.reading.length === 0 ? <span className="text-ink-faint">{texts.tagReadersNone}</span> : null}
          {readers.reading.map((r) => (
            <span key={r.agentId} className="inline-flex h-7 items-center gap-1 rounded-full border border-line bg-bg pl-2.5 pr-1 text-xs text-ink" data-reader={r.label}>
              {r.label}
              <button type="button" title={fill(texts.tagReadersWithdraw, { agent: r.label })} aria-label={fill(texts.tagReadersWithdraw, { agent: r.label })}
                onClick={() => void run(readers.withdraw(r.grantId!))} className="inline-flex size-5 items-center justify-center rounded-full hover:bg-track">
                <X className="size-3" />
              </button>
            </span>
          ))}
          {readers.offered.length ? (
            <select aria-label={texts.tagReadersGive} value="" onChange={(event) => setAsking(readers.offered.find((r) => r.agentId === event.target.value) ?? null)}
              className="h-7 rounded-md border border-line bg-bg px-2 text-xs text-ink">
              <option value="" disabled>{texts.tagReadersGive}</option>
              {readers.offered.map((r) => <option key={r.agentId} value={r.agentId}>{r.label}</option>)}
            </select>
          ) : null}
        </div>
      )}
      {failed ? <p role="alert" className="mt-2 text-danger">{texts.tagReadersFailed}</p> : null}
      {asking ? (
        <ConfirmDialog tone="primary" text={fill(texts.tagReadersConfirm, { agent: asking.label, tag: tag.name })} confirmLabel={texts.tagReadersYes} cancelLabel={texts.cancel}
          onClose={() => setAsking(null)} onConfirm={() => run(readers.give(asking.agentId))} />
      ) : null}
    </div>
  );
}
