// The rules of message feeds: which feed a selection is, how pages join, which threads a feed
// may write to, and the hashtags a reply from a tag feed carries.
import type { Id, Message, Thread } from '../backend/records';

export const FEED_PAGE = 50;

export interface FeedSelection {
  tagIds: Id[];
  favourites: boolean;
  conversationId?: Id | null;
  agentId?: Id | null;
  personId?: Id | null;
}

export const hasContent = (s: FeedSelection) => s.tagIds.length > 0 || s.favourites || !!s.agentId || !!s.personId;
export const needsFeedFunction = (s: FeedSelection) => s.favourites || !!s.agentId || !!s.personId;

/** Equal keys are the same feed; any other change, the tags' order included, is a new one. */
export function selectionKey(s: FeedSelection): string {
  const head = `${s.favourites ? 'favourites' : 'tags'}:${s.tagIds.join(',')}`;
  if (s.personId) return `${head}:${s.conversationId ?? ''}:${s.agentId ?? ''}:${s.personId}`;
  if (s.agentId) return `${head}:${s.conversationId ?? ''}:${s.agentId}`;
  if (s.conversationId) return `${head}:${s.conversationId}`;
  return head;
}

export interface FeedCursor {
  created_at: string;
  id: Id;
}

/** The oldest row of a full page; none after a short page. */
export function pageCursor(page: readonly Pick<Message, 'created_at' | 'id'>[]): FeedCursor | null {
  if (page.length < FEED_PAGE) return null;
  const last = page[page.length - 1];
  return { created_at: last.created_at, id: last.id };
}

const byTime = (a: Message, b: Message) => (a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

/** A page joined to what is shown: archived rows left out, shown copies kept, oldest first. */
export function mergePage(shown: readonly Message[] | null, page: readonly Message[]): Message[] {
  const out = new Map((shown ?? []).map((m) => [m.id, m]));
  for (const row of page) if (!row.archived_at && !out.has(row.id)) out.set(row.id, row);
  return [...out.values()].sort(byTime);
}

/** Threads neither archived nor public, in the order of the feed's newest messages. */
export function writableThreads(messages: readonly Message[], threads: readonly Thread[]): Thread[] {
  const out: Thread[] = [];
  for (let i = messages.length - 1; i >= 0; i--) {
    const thread = threads.find((t) => t.id === messages[i].conversation_id);
    if (thread && !thread.archived_at && thread.kind !== 'public' && !out.includes(thread)) out.push(thread);
  }
  return out;
}

/** The reply's thread when it is writable, else the chosen one while writable, else the first. */
export function targetThread(writable: readonly Thread[], replyThreadId: Id | null, chosenId: Id | null): Thread | null {
  return writable.find((t) => t.id === replyThreadId) ?? writable.find((t) => t.id === chosenId) ?? writable[0] ?? null;
}

/** "#name", quoted when it holds more than letters, digits, "_" and "-". */
export function hashtag(name: string): string {
  return /^[\p{L}\p{N}_-]+$/u.test(name) ? `#${name}` : `#"${name}"`;
}

/** The hashtags added after one space, or after a blank line below a code fence or a table. */
export function appendHashtags(text: string, names: readonly string[]): string {
  if (names.length === 0) return text;
  const tags = names.map(hashtag).join(' ');
  const body = text.replace(/\s+$/, '');
  const lastLine = body.slice(body.lastIndexOf('\n') + 1).trimStart();
  const apart = /^(```|~~~|\|)/.test(lastLine);
  return `${body}${apart ? '\n\n' : ' '}${tags}`;
}
