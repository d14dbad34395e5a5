// The one store of the space data of a page: the load, the offline cache, the "family" channel
// and the refresh on a new connectivity generation. Its operations live in spaceOperations.ts.
import type { RealtimeChannel } from '@supabase/supabase-js';
import type { BackendClient } from '../backend/client';
import { isOfflineError } from '../backend/errors';
import type { Agent, Id, Person, Runner, RuntimeSummary, Space, Thread, ThreadMember, UnreadCount } from '../backend/records';
import { channelStatusWatcher } from '../connectivity/channels';
import { getConnectivity, markOffline, markOnline, subscribeConnectivity } from '../connectivity/connectivity';
import { cacheRead, cacheWrite, copyNoted, familyKey } from './cache';
import { applyMemberChange, applyMessageInsert, applyThreadChange, replayedLists, type ListChange, type RowChange } from './familyChannel';
import { acceptInvitations, type InvitationResult } from './invitations';
import { precacheThreads } from './precache';
import { makeOperations } from './spaceOperations';
import { spaceUnreadCounts, type SpaceThread } from './spaceUnread';
import { FAMILY_KEY, local, readStored, writeStored } from './storage';
import { emptySpaceData, type SpaceData, type SpaceOperations, type SpaceState } from './types';

/** What the cache keeps of the space data, under "family:" and the user id. */
export type CachedFamily = Pick<SpaceData, 'families' | 'family' | 'agents' | 'conversations' | 'members' | 'runners' | 'people' | 'unread'>;

function snapshotOf(data: SpaceData): CachedFamily {
  const { families, family, agents, conversations, members, runners, people, unread } = data;
  return { families, family, agents, conversations, members, runners, people, unread };
}

function chooseSpace(families: readonly Space[], stored: string | null, me: Id): Space | null {
  return families.find((f) => f.id === stored) ?? families.find((f) => f.owner_id === me) ?? families[0] ?? null;
}

function unreadMap(rows: unknown): Record<Id, number> {
  const map: Record<Id, number> = {};
  for (const row of Array.isArray(rows) ? (rows as UnreadCount[]) : []) {
    if (row && typeof row.conversation_id === 'string' && Number(row.unread) > 0) map[row.conversation_id] = Number(row.unread);
  }
  return map;
}

type Listener = () => void;

export class SpaceStore {
  data: SpaceData = emptySpaceData();
  private state: SpaceState;
  private readonly ops: SpaceOperations;
  private readonly listeners = new Set<Listener>();
  /** Grows at every sign-in and sign-out: answers of an earlier session are dropped. */
  private epoch = 0;
  private networkLoaded = false;
  /** The newest network load read every list; only then may the cache be written. */
  private loadSucceeded = false;
  private cacheTime: Date | null = null;
  private ownerOpenable = false;
  private allThreads: SpaceThread[] = [];
  private stopSession: () => void = () => {};
  private ahead: { me: Id; stop: () => void; connect: () => void; loaded: boolean } | null = null;
  private lastLoad: Promise<void> = Promise.resolve();
  /** The channel's changes of the lists while their catch-up read is out; null when none is. */
  private missed: ListChange[] | null = null;

  constructor(readonly client: BackendClient) {
    this.ops = makeOperations(this);
    this.state = { ...this.data, ...this.ops };
  }

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): SpaceState => this.state;

  /**
   * Begins the session of the user this device keeps signed in before the window's screen asks
   * for it, so that the space is there when the screen first draws. A copy kept on this device
   * is shown at once, and the network's answers then wait for the screen (they would only
   * compete with its first drawing); without one the space is read now. The channel waits
   * too: a join sent before the client has taken up the kept session would be refused. The
   * screen's `start` for that user takes the session over; `dropAheadUnless` ends one that no
   * screen will take. Settles once a kept copy has been read (at once when none is noted).
   */
  startAhead(me: Id): Promise<void> {
    if (this.ahead) return Promise.resolve();
    const ahead = { me, ...this.begin(me), loaded: false };
    this.ahead = ahead;
    if (!copyNoted(familyKey(me))) {
      ahead.loaded = true;
      void this.reload();
      return Promise.resolve();
    }
    const epoch = this.epoch;
    const alive = () => this.isCurrent(epoch);
    return this.showCache(me, alive).then((shown) => {
      if (shown || !alive() || ahead.loaded) return;
      ahead.loaded = true;
      void this.reload();
    });
  }

  /** Ends a session begun ahead unless it is `user`'s (the kept session did not hold, or is another user's). */
  dropAheadUnless(user: Id | null): void {
    const ahead = this.ahead;
    if (!ahead || ahead.me === user) return;
    this.ahead = null;
    ahead.stop();
  }

  /** The session of one user: the load, the channel and the refresh, until the returned stop. */
  start(me: Id): () => void {
    const ahead = this.ahead;
    this.ahead = null;
    const session = ahead?.me === me ? ahead : { ...this.begin(me), loaded: false };
    if (!session.loaded) {
      session.loaded = true;
      void this.reload();
    }
    session.connect();
    return session.stop;
  }

  private begin(me: Id): { stop: () => void; connect: () => void } {
    this.stopSession();
    this.epoch++;
    this.networkLoaded = false;
    this.loadSucceeded = false;
    this.cacheTime = null;
    this.ownerOpenable = false;
    this.allThreads = [];
    this.data = emptySpaceData(me);
    this.publish();
    let stopChannel: (() => void) | null = null;
    let generation = getConnectivity().generation;
    const stopRefresh = subscribeConnectivity((next) => {
      if (next.generation > generation && next.generation > 0) void this.reload();
      generation = next.generation;
    });
    let stopped = false;
    const connect = () => {
      if (!stopped && !stopChannel) stopChannel = this.openChannel(me);
    };
    const stop = () => {
      if (stopped) return;
      stopped = true;
      this.epoch++;
      stopChannel?.();
      stopRefresh();
      this.data = emptySpaceData(null);
      this.publish();
      if (this.stopSession === stop) this.stopSession = () => {};
    };
    this.stopSession = stop;
    return { stop, connect };
  }

  /**
   * Before the cache is emptied (sign-out, account deletion): nothing of this session may write
   * it again, and answers still on their way are dropped.
   */
  freeze(): void {
    this.epoch++;
    this.networkLoaded = false;
    this.loadSucceeded = false;
  }

  /** Applies a change, publishes it and, after a good load while online, writes the cache. */
  set(patch: Partial<SpaceData>): void {
    this.data = { ...this.data, ...patch };
    this.publish();
    this.writeCache();
  }

  isCurrent(epoch: number): boolean {
    return epoch === this.epoch;
  }

  get currentEpoch(): number {
    return this.epoch;
  }

  private publish(): void {
    const data = this.data;
    const isOwner = !!data.me && data.family?.owner_id === data.me;
    const openable = isOwner
      ? data.people.filter((p) => p.account_id !== data.me)
      : this.ownerOpenable
        ? data.people.filter((p) => p.is_owner && p.account_id !== data.me)
        : [];
    const spaceUnread = data.families.length > 1 ? spaceUnreadCounts(data.unread, this.allThreads) : {};
    this.data = { ...data, isOwner, openable, spaceUnread };
    this.state = { ...this.data, ...this.ops };
    for (const listener of [...this.listeners]) listener();
  }

  private writeCache(): void {
    const { me, loading } = this.data;
    if (!me || !this.networkLoaded || !this.loadSucceeded || loading || !getConnectivity().online) return;
    void cacheWrite(familyKey(me), snapshotOf(this.data));
  }

  private offline(): void {
    markOffline(this.cacheTime ?? undefined);
  }

  /**
   * The load; overlapping loads each apply their answers, the last to finish wins. The channel's
   * catch-up after its first join waits for the latest.
   */
  reload(): Promise<void> {
    const load = this.loadAll();
    this.lastLoad = load;
    return load;
  }

  private async loadAll(): Promise<void> {
    const me = this.data.me;
    if (!me) return;
    const epoch = this.epoch;
    const alive = () => this.isCurrent(epoch);
    // A copy already shown (at the start, ahead of the screen) is not read again.
    const cached = this.networkLoaded || this.cacheTime ? Promise.resolve() : this.showCache(me, alive);

    // The spaces are read beside the invitations, and again only when one was just joined.
    const readSpaces = () => this.client.from('families').select('*').order('created_at', { ascending: true });
    // A query runs once it is awaited: this starts it now.
    const early = Promise.resolve(readSpaces());
    let invitations: InvitationResult = { joined: [], refused: null };
    try {
      invitations = await acceptInvitations(this.client);
    } catch (error) {
      console.error('accept invitations', error);
    }
    if (!alive()) return;
    if (invitations.refused) this.set({ invitationRefused: invitations.refused });
    if (invitations.joined[0]) writeStored(local, FAMILY_KEY, invitations.joined[0]);

    let spaces = await early;
    if (invitations.joined.length) spaces = await readSpaces();
    if (!alive()) return;
    if (spaces.error) {
      await cached;
      if (!alive()) return;
      if (isOfflineError(spaces.error, spaces.status)) {
        this.offline();
        this.set({ loading: false });
      } else {
        // A refusal is not "no spaces": what is shown stays, so nobody is pushed into a new space.
        console.error('space data', spaces.error);
      }
      return;
    }
    const families = (spaces.data ?? []) as Space[];
    const family = chooseSpace(families, readStored(local, FAMILY_KEY), me);
    if (!family) {
      markOnline();
      this.networkLoaded = true;
      this.loadSucceeded = true;
      this.allThreads = [];
      this.set({ ...emptySpaceData(me), invitationRefused: this.data.invitationRefused, families, noFamily: true, loading: false });
      return;
    }
    await this.loadSpace(me, families, family, alive, cached);
  }

  /** Shows the copy kept on this device, unless the network answered first; true when it did. */
  private async showCache(me: Id, alive: () => boolean): Promise<boolean> {
    const entry = await cacheRead<CachedFamily>(familyKey(me));
    if (!entry || !alive() || this.networkLoaded) return false;
    this.cacheTime = new Date(entry.at);
    this.set({ ...entry.value, noFamily: false, loading: false });
    return true;
  }

  private async loadSpace(me: Id, families: Space[], family: Space, alive: () => boolean, cached: Promise<unknown>): Promise<void> {
    const client = this.client;
    const [agents, threads, members, runners, runtimes] = await Promise.all([
      client.from('agents').select('*').eq('family_id', family.id).order('first_name', { ascending: true }),
      this.readThreads(family.id),
      this.readMembers(),
      client.from('runners').select('*').eq('family_id', family.id).order('name', { ascending: true }),
      client.from('runtimes').select('id, kind, name, active').eq('family_id', family.id),
    ]);
    if (!alive()) return;
    const core = [agents, threads, members, runners];
    if (core.some((read) => read.error && isOfflineError(read.error, read.status))) {
      await cached;
      if (!alive()) return;
      this.offline();
      this.set({ loading: false });
      return;
    }
    const refused = core.filter((read) => read.error);
    const sameSpace = this.data.family?.id === family.id;
    if (refused.length) {
      console.error('space data', ...refused.map((read) => read.error));
      // Lists of another space cannot stand in for the refused ones: keep showing what is shown.
      if (!sameSpace) return;
    }
    markOnline();
    const previous = this.data;
    const keep = <T>(read: { data: unknown; error: unknown }, before: T[]): T[] => (read.error ? before : ((read.data ?? []) as T[]));
    const threadList = keep<Thread>(threads, previous.conversations);
    const threadIds = new Set(threadList.map((t) => t.id));
    const memberList = members.error ? previous.members : ((members.data ?? []) as ThreadMember[]).filter((m) => threadIds.has(m.conversation_id));
    this.networkLoaded = true;
    this.loadSucceeded = refused.length === 0;
    this.set({
      families,
      family,
      noFamily: false,
      agents: keep<Agent>(agents, previous.agents),
      conversations: threadList,
      members: memberList,
      runners: keep<Runner>(runners, previous.runners),
      runtimes: runtimes.error ? [] : ((runtimes.data ?? []) as RuntimeSummary[]),
      people: sameSpace ? previous.people : [],
      unread: sameSpace ? previous.unread : {},
      loading: false,
    });
    this.readAround(me, families, family, alive);
    precacheThreads(client, threadList, alive).catch((error) => console.error('pre-cache', error));
  }

  /** The reads that follow a load without holding it up; each answer is applied on its own. */
  private readAround(me: Id, families: Space[], family: Space, alive: () => boolean): void {
    const client = this.client;
    const stillHere = () => alive() && this.data.family?.id === family.id;
    void this.rereadUnread();
    if (families.length > 1) {
      void client
        .from('conversations')
        .select('id, family_id, muted')
        .then(({ data, error }) => {
          if (error || !alive()) return;
          this.allThreads = (data ?? []) as SpaceThread[];
          this.set({});
        });
    } else {
      this.allThreads = [];
    }
    void client.rpc('family_people', { p_family_id: family.id }).then(({ data, error }) => {
      if (!error && stillHere()) this.set({ people: (data ?? []) as Person[] });
    });
    if (family.owner_id === me) {
      this.ownerOpenable = false;
    } else {
      void client.rpc('open_person_thread', { p_family_id: family.id, p_account_id: family.owner_id, p_create: false }).then(({ error }) => {
        if (!stillHere()) return;
        this.ownerOpenable = !error;
        this.set({});
      });
    }
  }

  async rereadUnread(): Promise<void> {
    const epoch = this.epoch;
    const { data, error } = await this.client.rpc('unread_counts');
    if (error) throw error;
    if (this.isCurrent(epoch)) this.set({ unread: unreadMap(data) });
  }

  /** The space's threads, newest first: what the load and the channel's catch-up read. */
  private readThreads(familyId: Id) {
    return this.client.from('conversations').select('*').eq('family_id', familyId).order('last_message_at', { ascending: false, nullsFirst: false });
  }

  /** Every membership the caller may read; those of the space's threads are kept. */
  private readMembers() {
    return this.client.from('conversation_members').select('*');
  }

  /**
   * The load went out before the channel was joined, so a change made in between came on no
   * channel: the lists the channel keeps are read once more, with what it brought meanwhile
   * played over them, and so are the unread counts.
   */
  private async catchUp(epoch: number): Promise<void> {
    await this.lastLoad.catch(() => {});
    const family = this.data.family;
    if (!this.isCurrent(epoch) || !family || !this.networkLoaded || this.missed) return;
    const missed: ListChange[] = [];
    this.missed = missed;
    try {
      const [threads, members] = await Promise.all([this.readThreads(family.id), this.readMembers()]);
      if (!this.isCurrent(epoch) || this.data.family?.id !== family.id) return;
      // A refused read changes nothing shown.
      if (threads.error || members.error) return;
      const threadList = (threads.data ?? []) as Thread[];
      const ids = new Set(threadList.map((t) => t.id));
      const read = { conversations: threadList, members: ((members.data ?? []) as ThreadMember[]).filter((m) => ids.has(m.conversation_id)) };
      const lists = replayedLists(read, missed, family.id, this.data.me);
      this.set({ conversations: [...lists.conversations], members: [...lists.members] });
    } finally {
      this.missed = null;
    }
    this.rereadUnread().catch((error) => console.error('unread counts', error));
  }

  private openChannel(me: Id): () => void {
    const epoch = this.epoch;
    const watcher = channelStatusWatcher(undefined, () => void this.catchUp(epoch));
    const channel: RealtimeChannel = this.client
      .channel('family')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'conversations' }, (change) => {
        const row = change as unknown as RowChange<Thread>;
        this.missed?.push({ table: 'conversations', change: row });
        this.allThreads = this.allThreads.map((t) => (t.id === row.new?.id ? { ...t, ...(row.new as SpaceThread) } : t));
        this.set({ conversations: [...applyThreadChange(this.data.conversations, row, this.data.family?.id ?? null)] });
      })
      .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages' }, (change) => {
        const unread = applyMessageInsert(this.data.unread, change.new as never, me);
        if (unread !== this.data.unread) this.set({ unread: { ...unread } });
      })
      .on('postgres_changes', { event: '*', schema: 'public', table: 'conversation_members' }, (change) => {
        const row = change as unknown as RowChange<ThreadMember>;
        this.missed?.push({ table: 'conversation_members', change: row });
        const ids = new Set(this.data.conversations.map((t) => t.id));
        const result = applyMemberChange(this.data.members, row, ids, me);
        if (result.members !== this.data.members) this.set({ members: [...result.members] });
        if (result.reload) void this.reload();
        else if (result.rereadUnread) this.rereadUnread().catch((error) => console.error('unread counts', error));
      })
      .subscribe((status) => watcher(status));
    return () => {
      void this.client.removeChannel(channel);
    };
  }
}
