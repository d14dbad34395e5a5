import { useEffect } from 'react';
import type { BackendClient } from '../backend/client';
import { invokeCommand } from './commands';
import { isDesktop } from './platform';
import { isAppFocused } from './windows';

export const PAGE_CARD_FRESH_MS = 10 * 60 * 1000;
export const PAGE_WINDOW_RETRY_MS = 3000;

export interface PageReply {
  id: string;
  kind: string;
  card: unknown;
  sender_kind: string;
  created_at: string;
}

/** The https page a card names (its `page`, as text or as {url}), or none. */
export function pageOfCard(card: unknown): string | null {
  const page = (card as { page?: unknown } | null)?.page;
  const text = typeof page === 'string' ? page : typeof (page as { url?: unknown } | null)?.url === 'string' ? (page as { url: string }).url : null;
  if (text === null) return null;
  try {
    const url = new URL(text);
    return url.protocol === 'https:' && url.hostname ? url.href : null;
  } catch {
    return null;
  }
}

export interface OpenerDeps {
  readReply(id: string): Promise<PageReply | null>;
  isAppFocused(): Promise<boolean>;
  openPage(url: string): Promise<unknown>;
  now(): number;
}

interface JobRow {
  status?: string;
  reply_message_id?: string | null;
}

/** Agents' page cards open in windows of their own, but only while the user works in the program. */
export function pageWindowOpener(deps: OpenerDeps) {
  const pending = new Map<string, { url: string; createdAt: number }>();
  const handled = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;

  const isFresh = (createdAt: number) => deps.now() - createdAt < PAGE_CARD_FRESH_MS;

  function schedule(): void {
    if (timer !== null || stopped) return;
    timer = setTimeout(() => {
      timer = null;
      void review();
    }, PAGE_WINDOW_RETRY_MS);
  }

  async function review(): Promise<void> {
    for (const [id, entry] of pending) if (!isFresh(entry.createdAt)) pending.delete(id);
    if (pending.size === 0 || stopped) return;
    if (await deps.isAppFocused()) {
      if (stopped) return;
      const taken = [...pending];
      pending.clear();
      for (const [id, { url }] of taken) {
        handled.add(id);
        deps.openPage(url).catch((error) => console.error('page window', error));
      }
      return;
    }
    schedule();
  }

  async function onJobUpdate(job: JobRow, old: JobRow): Promise<void> {
    const reply = job.reply_message_id;
    if (job.status !== 'done' || !reply || old.status === 'done' || handled.has(reply)) return;
    const message = await deps.readReply(reply);
    if (!message || stopped || handled.has(reply)) return;
    const url = message.kind === 'card' && message.sender_kind === 'agent' ? pageOfCard(message.card) : null;
    const createdAt = Date.parse(message.created_at);
    if (!url || Number.isNaN(createdAt) || !isFresh(createdAt)) return;
    pending.set(message.id, { url, createdAt });
    // Looked at at once, even while the timer waits for earlier cards.
    await review();
  }

  function stop(): void {
    stopped = true;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    pending.clear();
  }

  return { onJobUpdate, stop };
}

export function startPageWindowOpener(client: BackendClient): () => void {
  const opener = pageWindowOpener({
    readReply: async (id) => {
      const { data, error } = await client.from('messages').select('id, kind, card, sender_kind, created_at').eq('id', id).maybeSingle();
      if (error) throw error;
      return data as PageReply | null;
    },
    isAppFocused,
    openPage: (url) => invokeCommand('page_open', { url }),
    now: Date.now,
  });
  const channel = client
    .channel('page-windows')
    .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'runner_jobs' }, (change) => {
      opener.onJobUpdate(change.new as JobRow, change.old as JobRow).catch((error) => console.error('page window', error));
    })
    .subscribe();
  return () => {
    opener.stop();
    void client.removeChannel(channel);
  };
}

/** Desktop program only, while a user is signed in and this window leads. */
export function PageWindowOpener({ client, active }: { client: BackendClient; active: boolean }) {
  useEffect(() => {
    if (!active || !isDesktop()) return undefined;
    return startPageWindowOpener(client);
  }, [client, active]);
  return null;
}
