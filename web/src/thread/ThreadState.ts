// The data of the one thread a window shows: its messages and reactions, who is working in it,
// where its messages were forwarded from and to, the reminders on its cards; kept current by the
// thread's realtime channel and mirrored into the offline cache.
import type { RealtimeChannel } from '@supabase/supabase-js';
import type { BackendClient } from '../backend/client';
import { isMissingFeature, isOfflineError, retryWithoutColumn, type BackendError } from '../backend/errors';
import type { Message, Reaction, RunnerJob } from '../backend/records';
import { channelStatusWatcher, markOffline, markOnline, getConnectivity } from '../connectivity';
import { applyChange, byTime, replayed, sameAsHeld, sameReaction, type RowChange, type ThreadChange, type ThreadRows, type Watch } from './threadChanges';
import { ATTACHMENTS_BUCKET, audioExtension, fileExtension, fileMessageKind, objectPath, targetColumns, type DispatchTarget } from './uploads';

export const NEWEST_COUNT = 200;
export const BEFORE_FOCUS = 20;
export const FROM_FOCUS = 200;
const CACHE_WRITE_DELAY_MS = 250;

export interface ForwardRow {
  id: string;
  conversation_id: string;
  forwarded_from: string;
}

export interface MoveRow {
  message_id: string;
  from_conversation_id: string;
}

export type { Watch } from './threadChanges';

export interface ThreadSnapshot {
  threadId: string | null;
  /** Oldest first, without archived ones. */
  messages: Message[];
  reactions: Reaction[];
  typingAgentIds: string[];
  activities: Record<string, string>;
  forwards: ForwardRow[];
  moves: MoveRow[];
  reminders: Record<string, string>;
  /** True once messages are shown, from the cache or the network. */
  shown: boolean;
}

/** The offline cache as the thread data uses it: entries {value, at} by key. */
export interface KeyValueCache {
  read<T>(key: string): Promise<{ value: T; at: string } | null>;
  write(key: string, value: unknown): Promise<void>;
}

export interface CachedThread {
  messages: Message[];
  reactions: Reaction[];
}

export const noCache: KeyValueCache = { read: async () => null, write: async () => {} };

export class ThreadError extends Error {
  constructor(
    message: string,
    readonly code: string | null = null,
  ) {
    super(message);
  }
}

function fail(error: BackendError | Error | null | undefined, fallback: string): never {
  const code = error && 'code' in error && typeof error.code === 'string' ? error.code : null;
  throw new ThreadError(error?.message || fallback, code);
}

type Row = Record<string, unknown>;

export class ThreadState {
  private threadId: string | null = null;
  private me: string | null = null;
  private focusId: string | null = null;
  private all: Message[] = [];
  private reactions: Reaction[] = [];
  private jobs: RunnerJob[] = [];
  private watches: Watch[] = [];
  private forwards: ForwardRow[] = [];
  private moves: MoveRow[] = [];
  private shown = false;
  private networkLoaded = false;
  private cacheAt: string | null = null;
  private load = 0;
  private channel: RealtimeChannel | null = null;
  // Reads by number: only an answer newer than the one shown is shown. While any read is out,
  // the channel's changes are kept with the number of reads sent before them, to be played
  // again over the answer of every read sent before them.
  private readsSent = 0;
  private readShown = 0;
  private readsOut = 0;
  private journal: { after: number; change: ThreadChange }[] = [];
  private snapshot: ThreadSnapshot;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly client: BackendClient,
    private readonly cache: KeyValueCache = noCache,
  ) {
    this.snapshot = this.build();
  }

  // ---- the store ----

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = () => this.snapshot;

  private build(): ThreadSnapshot {
    const typing: string[] = [];
    const activities: Record<string, string> = {};
    for (const job of this.jobs) {
      if (job.status !== 'running' || !job.agent_id) continue;
      if (!typing.includes(job.agent_id)) typing.push(job.agent_id);
      if (job.activity) activities[job.agent_id] = job.activity;
    }
    const reminders: Record<string, string> = {};
    for (const watch of this.watches) if (watch.card_message_id && watch.next_at) reminders[watch.card_message_id] = watch.next_at;
    return {
      threadId: this.threadId,
      messages: this.all.filter((m) => !m.archived_at),
      reactions: this.reactions,
      typingAgentIds: typing,
      activities,
      forwards: this.forwards,
      moves: this.moves,
      reminders,
      shown: this.shown,
    };
  }

  private changed(messagesChanged = false): void {
    this.snapshot = this.build();
    for (const listener of [...this.listeners]) listener();
    if (messagesChanged) this.writeCache();
  }

  private cacheTimer: ReturnType<typeof setTimeout> | null = null;

  /** Changes that come in a burst are written once, a moment after the last. */
  private writeCache(): void {
    if (this.cacheTimer !== null) return;
    this.cacheTimer = setTimeout(() => {
      this.cacheTimer = null;
      const threadId = this.threadId;
      if (!threadId || !this.networkLoaded || !getConnectivity().online) return;
      if (!this.all.every((m) => m.conversation_id === threadId)) return;
      void this.cache.write(`thread:${threadId}`, { messages: this.all, reactions: this.reactions } satisfies CachedThread).catch(() => {});
    }, CACHE_WRITE_DELAY_MS);
  }

  // ---- loading ----

  /** Shows a thread (clearing when the thread or focus changed) and reads it again. */
  open(threadId: string | null, me: string | null, focusId: string | null = null): Promise<void> {
    const fresh = threadId !== this.threadId || focusId !== this.focusId || me !== this.me;
    this.threadId = threadId;
    this.me = me;
    this.focusId = focusId;
    if (fresh) {
      this.all = [];
      this.reactions = [];
      this.jobs = [];
      this.watches = [];
      this.forwards = [];
      this.moves = [];
      this.shown = false;
      this.networkLoaded = false;
      this.cacheAt = null;
      this.changed();
    }
    return this.reload(fresh);
  }

  /** Leaves the thread: the channel goes, late answers are dropped. */
  close(): void {
    this.load++;
    this.closeChannel();
  }

  private current(token: number, threadId: string) {
    return token === this.load && threadId === this.threadId;
  }

  private async reload(fresh: boolean): Promise<void> {
    const token = ++this.load;
    const threadId = this.threadId;
    // A refresh keeps a channel that is still joined: the client rejoins a dropped one by itself,
    // and a rejoin asks for a refresh of its own.
    if (fresh || !this.channel) {
      this.closeChannel();
      if (threadId) void this.openChannel(threadId, token);
    }
    if (!threadId) return;
    await this.read(token, threadId, fresh);
  }

  /** Reads the thread from the network; the cached copy shows meanwhile if it comes first. */
  private async read(token: number, threadId: string, fresh: boolean): Promise<void> {
    const number = ++this.readsSent;
    this.readsOut++;
    try {
      await this.readNumbered(token, threadId, fresh, number);
    } finally {
      this.readsOut--;
      if (this.readsOut === 0) this.journal = [];
    }
  }

  private async readNumbered(token: number, threadId: string, fresh: boolean, number: number): Promise<void> {
    const db = this.client;
    const answers = Promise.all([
      this.readMessages(threadId),
      db.from('runner_jobs').select('id,message_id,conversation_id,agent_id,status,activity').eq('conversation_id', threadId).in('status', ['pending', 'running']),
      db.from('agent_watches').select('id,card_message_id,next_at,active').eq('conversation_id', threadId).eq('active', true).not('card_message_id', 'is', null),
    ]);
    if (fresh && !this.focusId) {
      const cached = await this.cache.read<CachedThread>(`thread:${threadId}`).catch(() => null);
      if (cached && this.current(token, threadId) && !this.networkLoaded) {
        const messages = cached.value?.messages ?? [];
        if (messages.every((m) => m.conversation_id === threadId)) {
          this.all = [...messages].sort(byTime);
          this.reactions = cached.value?.reactions ?? [];
          this.cacheAt = cached.at;
          this.shown = true;
          this.changed();
        }
      }
    }
    const [read, jobs, watches] = await answers;
    if (!this.current(token, threadId) || number <= this.readShown) return;

    if (read.error) {
      if (isOfflineError(read.error, read.status)) {
        markOffline(this.cacheAt ? new Date(this.cacheAt) : undefined);
        return;
      }
      // A refusal is not an empty thread: what is shown stays, and so does the cache entry.
      console.error('thread messages', read.error);
      return;
    }
    markOnline();
    this.readShown = number;
    this.hold(this.replayedSince(number, {
      all: sameAsHeld(this.all, read.messages),
      reactions: this.reactions,
      jobs: jobs.error ? [] : ((jobs.data ?? []) as RunnerJob[]),
      watches: watches.error ? this.watches : ((watches.data ?? []) as Watch[]),
    }));
    this.shown = true;
    this.networkLoaded = true;
    this.changed(true);
    await this.readAround(token, threadId, number);
  }

  /** The rows of read `number` with the channel's changes since it was sent; older ones are let go. */
  private replayedSince(number: number, read: ThreadRows): ThreadRows {
    this.journal = this.journal.filter((entry) => entry.after >= number);
    return replayed(read, this.journal.map((entry) => entry.change));
  }

  private held(): ThreadRows {
    return { all: this.all, reactions: this.reactions, jobs: this.jobs, watches: this.watches };
  }

  private hold(rows: ThreadRows): void {
    ({ all: this.all, reactions: this.reactions, jobs: this.jobs, watches: this.watches } = rows);
  }

  private async readMessages(threadId: string): Promise<{ messages: Message[]; error: BackendError | null; status?: number }> {
    const db = this.client;
    const newest = await db.from('messages').select('*').eq('conversation_id', threadId).order('created_at', { ascending: false }).limit(NEWEST_COUNT);
    if (newest.error) return { messages: [], error: newest.error, status: newest.status };
    const messages = ((newest.data ?? []) as Message[]).reverse();
    const focus = this.focusId;
    if (!focus || messages.some((m) => m.id === focus)) return { messages, error: null };

    const at = await db.from('messages').select('created_at').eq('id', focus).limit(1).maybeSingle();
    const time = (at.data as { created_at?: string } | null)?.created_at;
    if (at.error || !time) return { messages, error: null };
    const [before, from] = await Promise.all([
      db.from('messages').select('*').eq('conversation_id', threadId).lt('created_at', time).order('created_at', { ascending: false }).limit(BEFORE_FOCUS),
      db.from('messages').select('*').eq('conversation_id', threadId).gte('created_at', time).order('created_at', { ascending: true }).limit(FROM_FOCUS),
    ]);
    const failed = before.error ? before : from.error ? from : null;
    if (failed) return { messages: [], error: failed.error, status: failed.status };
    return { messages: [...((before.data ?? []) as Message[]).reverse(), ...((from.data ?? []) as Message[])], error: null };
  }

  /** Reactions, forwarded copies and moves of the messages shown. */
  private async readAround(token: number, threadId: string, number: number): Promise<void> {
    const ids = this.all.map((m) => m.id);
    if (ids.length === 0) {
      this.reactions = [];
      this.changed(true);
      return;
    }
    const db = this.client;
    const [reactions, forwards, moves] = await Promise.all([
      db.from('reactions').select('*').in('message_id', ids),
      db.from('messages').select('id,conversation_id,forwarded_from').in('forwarded_from', ids),
      db.from('message_moves').select('message_id,from_conversation_id,moved_at').eq('to_conversation_id', threadId).in('message_id', ids).order('moved_at', { ascending: false }),
    ]);
    if (!this.current(token, threadId) || number !== this.readShown) return;
    if (!reactions.error) this.hold(this.replayedSince(number, { ...this.held(), reactions: (reactions.data ?? []) as Reaction[] }));
    if (!forwards.error) this.forwards = (forwards.data ?? []) as ForwardRow[];
    else if (!isMissingFeature(forwards.error)) console.error('forwarded copies', forwards.error);
    if (!moves.error) {
      const latest: MoveRow[] = [];
      for (const move of (moves.data ?? []) as MoveRow[]) {
        if (!latest.some((m) => m.message_id === move.message_id)) latest.push({ message_id: move.message_id, from_conversation_id: move.from_conversation_id });
      }
      this.moves = latest;
    }
    this.changed(!reactions.error);
  }

  // ---- the channel ----

  private closeChannel(): void {
    if (this.channel) void this.client.removeChannel(this.channel);
    this.channel = null;
  }

  private async openChannel(threadId: string, token: number): Promise<void> {
    // The client hands back a channel of the same name while it is still leaving; a view that
    // comes back to a thread at once (or a remount) waits until the old one is gone.
    const topic = `realtime:thread:${threadId}`;
    const stale = this.client.getChannels().find((c) => c.topic === topic);
    if (stale) {
      await this.client.removeChannel(stale);
      if (this.client.getChannels().includes(stale)) {
        stale.teardown();
        (this.client.realtime as unknown as { _remove(c: RealtimeChannel): void })._remove(stale);
      }
    }
    if (token !== this.load || threadId !== this.threadId || this.channel) return;
    const inThread = `conversation_id=eq.${threadId}`;
    const on = <T extends Row>(event: 'INSERT' | 'UPDATE' | 'DELETE' | '*', table: string, filter: string | null, handle: (change: RowChange<T>) => void) => {
      const spec = { event, schema: 'public', table, ...(filter ? { filter } : {}) };
      channel.on('postgres_changes' as never, spec as never, ((change: RowChange<T>) => {
        if (this.channel === channel) handle(change);
      }) as never);
    };
    const channel = this.client.channel(`thread:${threadId}`);
    this.channel = channel;
    on<Message & Row>('INSERT', 'messages', inThread, ({ new: row }) => this.apply({ kind: 'message-added', row: row as Message }));
    on<Message & Row>('UPDATE', 'messages', inThread, ({ new: row }) => this.messageChanged(threadId, row as Message));
    on<MoveRow & Row>('INSERT', 'message_moves', `from_conversation_id=eq.${threadId}`, ({ new: row }) => this.drop((row as MoveRow).message_id));
    on<Message & Row>('DELETE', 'messages', null, ({ old }) => old.id && this.drop(old.id));
    on<RunnerJob & Row>('*', 'runner_jobs', inThread, (change) => this.apply({ kind: 'job', change: change as RowChange<RunnerJob> }));
    on<Watch & Row>('*', 'agent_watches', inThread, (change) => this.apply({ kind: 'watch', change: change as RowChange<Watch> }));
    on<Reaction & Row>('INSERT', 'reactions', null, ({ new: row }) => this.apply({ kind: 'reaction-added', row: row as Reaction }));
    on<Reaction & Row>('DELETE', 'reactions', null, ({ old }) => this.apply({ kind: 'reaction-removed', old }));
    // The first read went out before the channel was joined: what changed in between came on
    // no channel, so the thread is read once more now that it is joined.
    channel.subscribe(channelStatusWatcher(undefined, () => {
      if (this.channel === channel && this.current(token, threadId)) void this.read(token, threadId, false);
    }));
  }

  /** One change from the channel, kept for the reads still out; whether it changed anything. */
  private apply(change: ThreadChange): boolean {
    if (this.readsOut > 0) this.journal.push({ after: this.readsSent, change });
    const before = this.held();
    const after = applyChange(before, change);
    if (after === before) return false;
    this.hold(after);
    this.changed(after.all !== before.all || after.reactions !== before.reactions);
    return true;
  }

  private messageChanged(threadId: string, row: Message): void {
    const movedIn = !this.all.some((m) => m.id === row.id);
    if (!this.apply({ kind: 'message-changed', row }) || !movedIn) return;
    void this.client
      .from('message_moves')
      .select('message_id,from_conversation_id')
      .eq('message_id', row.id)
      .eq('to_conversation_id', threadId)
      .order('moved_at', { ascending: false })
      .limit(1)
      .then(({ data, error }) => {
        const move = (data as MoveRow[] | null)?.[0];
        if (error || !move || this.threadId !== threadId) return;
        this.moves = [move, ...this.moves.filter((m) => m.message_id !== move.message_id)];
        this.changed();
      });
  }

  private drop(messageId: string): void {
    this.apply({ kind: 'message-gone', id: messageId });
  }

  // ---- operations ----

  private user(): { threadId: string; me: string } | null {
    return this.threadId && this.me ? { threadId: this.threadId, me: this.me } : null;
  }

  /** Sends a text; the message itself shows when the channel brings it. */
  async send(text: string, replyTo: string | null = null, target: DispatchTarget | null = null, handOver: readonly string[] = []): Promise<Message | null> {
    const body = text.trim();
    const who = this.user();
    if (!body || !who) return null;
    const row: Row = {
      conversation_id: who.threadId,
      sender_kind: 'human',
      sender_id: who.me,
      kind: 'text',
      body,
      reply_to: replyTo,
      ...targetColumns(target),
    };
    if (handOver.length > 0) row.handed_to = [...handOver];
    const insert = (values: Row) => this.client.from('messages').insert(values).select('*').limit(1).maybeSingle();
    const { data, error } = handOver.length > 0 ? await retryWithoutColumn(row, 'handed_to', insert) : await insert(row);
    if (error) fail(error, 'the message could not be sent');
    return data as Message | null;
  }

  private async upload(file: Blob, extension: string, me: string, spaceId: string, durationSec?: number): Promise<string> {
    const type = file.type || 'application/octet-stream';
    const path = objectPath(me, extension);
    const stored = await this.client.storage.from(ATTACHMENTS_BUCKET).upload(path, file, { contentType: type, upsert: false });
    if (stored.error) fail(stored.error, 'the file could not be sent');
    const row: Row = { family_id: spaceId, bucket: ATTACHMENTS_BUCKET, object_path: path, mime_type: type, byte_size: file.size };
    if (durationSec !== undefined) row.duration_sec = durationSec;
    const { data, error } = await this.client.from('attachments').insert(row).select('id').single();
    if (error || !data) fail(error, 'the file could not be sent');
    return (data as { id: string }).id;
  }

  private async insertMessage(row: Row): Promise<void> {
    const { error } = await this.client.from('messages').insert(row);
    if (error) fail(error, 'the message could not be sent');
  }

  async sendAudio(recording: Blob, durationSec: number, spaceId: string, target: DispatchTarget | null = null): Promise<void> {
    const who = this.user();
    if (!who) return;
    const id = await this.upload(recording, audioExtension(recording.type), who.me, spaceId, durationSec);
    await this.insertMessage({ conversation_id: who.threadId, sender_kind: 'human', sender_id: who.me, kind: 'audio', attachment_ids: [id], ...targetColumns(target) });
  }

  /** One message per file, in order; only the first can carry the caption. */
  async sendFiles(files: readonly File[], caption: string | null, spaceId: string, target: DispatchTarget | null = null): Promise<void> {
    const who = this.user();
    if (!who) return;
    let caption_left = caption && caption.trim() ? caption.trim() : null;
    for (const [i, file] of files.entries()) {
      const kind = fileMessageKind(file.type);
      const id = await this.upload(file, fileExtension(file.name), who.me, spaceId);
      const body = kind === 'audio' ? null : i === 0 && caption_left ? caption_left : file.name;
      if (i === 0) caption_left = null;
      await this.insertMessage({ conversation_id: who.threadId, sender_kind: 'human', sender_id: who.me, kind, body, attachment_ids: [id], ...targetColumns(target) });
    }
  }

  /** Toggles the user's reaction; a delete that fails puts the reaction back and says so. */
  async react(messageId: string, emoji: string): Promise<void> {
    const me = this.me;
    if (!me) return;
    const key = { message_id: messageId, member_kind: 'human' as const, member_id: me, emoji };
    const mine = this.reactions.find((r) => sameReaction(r, key) && r.member_kind === 'human');
    if (mine) {
      this.reactions = this.reactions.filter((r) => r !== mine);
      this.changed(true);
      const { error } = await this.client.from('reactions').delete().match(key);
      if (error) {
        if (!this.reactions.some((r) => sameReaction(r, mine))) this.reactions = [...this.reactions, mine];
        this.changed(true);
        fail(error, 'the reaction could not be removed');
      }
      return;
    }
    const { error } = await this.client.from('reactions').insert(key);
    if (error) fail(error, 'the reaction could not be given');
    if (!this.reactions.some((r) => sameReaction(r, key))) {
      this.reactions = [...this.reactions, { ...key, created_at: new Date().toISOString() }];
      this.changed(true);
    }
  }

  async answerAccess(messageId: string, allow: boolean, scope: 'once' | 'always' = 'always'): Promise<void> {
    const { error } = await this.client.rpc('answer_access_request', { p_message_id: messageId, p_allow: allow, p_scope: scope === 'once' ? 'once' : 'always' });
    if (error) fail(error, 'the answer could not be sent');
  }

  async retry(messageId: string): Promise<void> {
    const { error } = await this.client.rpc('retry_message', { p_message_id: messageId });
    if (error) fail(error, 'the message could not be sent again');
  }

  async errorOf(messageId: string): Promise<string | null> {
    const { data, error } = await this.client.from('runner_jobs').select('error').eq('message_id', messageId).eq('status', 'error').limit(1).maybeSingle();
    if (error) fail(error, 'the error could not be read');
    return (data as { error?: string | null } | null)?.error ?? null;
  }

  forwarded(copy: ForwardRow): void {
    this.forwards = [...this.forwards, copy];
    this.changed();
  }

  movedAway(messageId: string): void {
    this.drop(messageId);
  }

  async remind(message: Message, time: string, what: string, spaceId: string): Promise<void> {
    if (!message.sender_id) return;
    const { data, error } = await this.client
      .from('agent_watches')
      .insert({ family_id: spaceId, agent_id: message.sender_id, conversation_id: message.conversation_id, what, next_at: time, card_message_id: message.id })
      .select('id,card_message_id,next_at,active')
      .single();
    if (error || !data) fail(error, 'the reminder could not be set');
    const watch = data as Watch;
    this.watches = [...this.watches.filter((w) => w.id !== watch.id), watch];
    this.changed();
  }

  async archive(messageId: string): Promise<void> {
    const at = new Date().toISOString();
    const { error } = await this.client.from('messages').update({ archived_at: at }).eq('id', messageId);
    if (error) fail(error, 'the message could not be archived');
    this.all = this.all.map((m) => (m.id === messageId ? { ...m, archived_at: at } : m));
    this.changed(true);
  }

  async remove(messageId: string): Promise<void> {
    const { error } = await this.client.from('messages').delete().eq('id', messageId);
    if (error) fail(error, 'the message could not be deleted');
    this.drop(messageId);
  }
}
