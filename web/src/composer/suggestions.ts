// The suggested actions of the open thread: the stored ones, then what the suggestion service
// proposes (again 1.5 s after an agent wrote last); which are shown, and how they are put aside.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import { isMissingFeature } from '../backend/errors';

export interface Suggestion {
  id: string;
  text: string;
  kind: string | null;
}

export interface SuggestionRow {
  id: string;
  prompt?: string | null;
  signal_type?: string | null;
  status?: string | null;
}

export const MAX_SUGGESTIONS = 3;
export const SUGGEST_AGAIN_MS = 1500;

/** The rows in order, without blank, dismissed, inactive or repeated ones; at most three. */
export function shownSuggestions(rows: readonly SuggestionRow[], dismissed: ReadonlySet<string>): Suggestion[] {
  const shown: Suggestion[] = [];
  const taken = new Set<string>();
  for (const row of rows) {
    const text = (row.prompt ?? '').trim();
    if (!text || dismissed.has(row.id) || (row.status != null && row.status !== 'active')) continue;
    if (taken.has(row.id) || taken.has(text.toLowerCase())) continue;
    taken.add(row.id);
    taken.add(text.toLowerCase());
    shown.push({ id: row.id, text, kind: row.signal_type ?? null });
    if (shown.length === MAX_SUGGESTIONS) break;
  }
  return shown;
}

export function useSuggestions(client: BackendClient, threadId: string, lastAgentMessageId: string | null) {
  const [rows, setRows] = useState<SuggestionRow[]>([]);
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
  const present = useRef(false);
  const open = useRef(threadId);
  open.current = threadId;

  const ask = useCallback(async (thread: string) => {
    const { data, error } = await client.functions.invoke('generate-suggested-actions', { body: { conversation_id: thread } });
    const actions = (data as { actions?: unknown } | null)?.actions;
    if (!error && Array.isArray(actions) && open.current === thread) setRows(actions as SuggestionRow[]);
  }, [client]);

  useEffect(() => {
    setRows([]);
    setDismissed(new Set());
    present.current = false;
    let live = true;
    void (async () => {
      const { data, error } = await client.from('suggested_actions').select('id, prompt, signal_type, status')
        .eq('conversation_id', threadId).eq('status', 'active').order('generated_at', { ascending: false });
      if (!live || isMissingFeature(error)) return;
      present.current = true;
      setRows(error ? [] : ((data ?? []) as SuggestionRow[]));
      await ask(threadId).catch(() => {});
    })();
    return () => {
      live = false;
    };
  }, [client, threadId, ask]);

  // A new answer of an agent may change what is worth proposing.
  const seenLast = useRef(lastAgentMessageId);
  useEffect(() => {
    if (seenLast.current === lastAgentMessageId) return;
    seenLast.current = lastAgentMessageId;
    if (!lastAgentMessageId || !present.current) return;
    const wait = setTimeout(() => void ask(threadId).catch(() => {}), SUGGEST_AGAIN_MS);
    return () => clearTimeout(wait);
  }, [lastAgentMessageId, threadId, ask]);

  const putAside = useCallback((id: string, status: 'ignored' | 'sent') => {
    setDismissed((was) => new Set(was).add(id));
    const at = new Date().toISOString();
    void client.from('suggested_actions').update(status === 'ignored' ? { status, ignored_at: at } : { status, sent_at: at }).eq('id', id)
      .then(({ error }) => {
        if (error && !isMissingFeature(error)) console.error('suggested action', error);
      });
  }, [client]);

  const shown = useMemo(() => shownSuggestions(rows, dismissed), [rows, dismissed]);
  return { shown, dismiss: (id: string) => putAside(id, 'ignored'), sent: (id: string) => putAside(id, 'sent') };
}
