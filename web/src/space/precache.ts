// After each load, the newest messages of the recent threads are kept for reading offline.
import type { BackendClient } from '../backend/client';
import type { Message, Reaction, Thread } from '../backend/records';
import { cacheRead, cacheWrite, threadKey } from './cache';

export const PRECACHE_THREADS = 12;
export const PRECACHE_MESSAGES = 40;

export interface CachedThread {
  messages: Message[];
  reactions: Reaction[];
}

/** The threads to keep, in the list's order: not archived, with a message, at most 12. */
export function precacheCandidates(threads: readonly Thread[]): Thread[] {
  return threads.filter((t) => !t.archived_at && t.last_message_at).slice(0, PRECACHE_THREADS);
}

/** One thread after another; an entry as new as the thread's last message is kept; any error ends it. */
export async function precacheThreads(client: BackendClient, threads: readonly Thread[], alive: () => boolean = () => true): Promise<void> {
  for (const thread of precacheCandidates(threads)) {
    if (!alive()) return;
    const entry = await cacheRead<CachedThread>(threadKey(thread.id));
    if (entry && !(entry.at < (thread.last_message_at ?? ''))) continue;
    const read = await client.from('messages').select('*').eq('conversation_id', thread.id).order('created_at', { ascending: false }).limit(PRECACHE_MESSAGES);
    if (read.error) return;
    const messages = [...((read.data ?? []) as Message[])].reverse();
    let reactions: Reaction[] = [];
    if (messages.length) {
      const got = await client.from('reactions').select('*').in('message_id', messages.map((m) => m.id));
      if (got.error) return;
      reactions = (got.data ?? []) as Reaction[];
    }
    if (!alive()) return;
    await cacheWrite<CachedThread>(threadKey(thread.id), { messages, reactions });
  }
}
