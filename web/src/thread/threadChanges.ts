// What a change the thread's channel brings does to the rows held, as one pure step. The live
// handlers use it, and so does the replay over a read's answer: a read sent before a change may
// answer with rows from before it, so every change that came while a read was out is played
// again over that read's rows. Changes come in commit order, so a replay that starts too early
// still ends where the channel left off.
import type { Message, Reaction, RunnerJob } from '../backend/records';

export interface Watch {
  id: string;
  card_message_id: string | null;
  next_at: string | null;
  active: boolean;
}

export interface RowChange<T> {
  eventType: 'INSERT' | 'UPDATE' | 'DELETE';
  new: T | Record<string, never>;
  old: Partial<T>;
}

export interface ThreadRows {
  /** Oldest first, archived ones included. */
  all: Message[];
  reactions: Reaction[];
  jobs: RunnerJob[];
  watches: Watch[];
}

export type ThreadChange =
  | { kind: 'message-added'; row: Message }
  | { kind: 'message-changed'; row: Message }
  | { kind: 'message-gone'; id: string }
  | { kind: 'job'; change: RowChange<RunnerJob> }
  | { kind: 'watch'; change: RowChange<Watch> }
  | { kind: 'reaction-added'; row: Reaction }
  | { kind: 'reaction-removed'; old: Partial<Reaction> };

export const byTime = (a: Message, b: Message) => {
  const at = Date.parse(a.created_at);
  const bt = Date.parse(b.created_at);
  return at === bt ? a.created_at.localeCompare(b.created_at) : at - bt;
};

type ReactionKey = Pick<Reaction, 'message_id' | 'member_id' | 'emoji'>;
export const sameReaction = (a: ReactionKey, b: ReactionKey) => a.message_id === b.message_id && a.member_id === b.member_id && a.emoji === b.emoji;

const liveJob = (job: Pick<RunnerJob, 'status'>) => job.status === 'pending' || job.status === 'running';
const liveWatch = (watch: Watch) => watch.active && !!watch.card_message_id;

function messageChanged(all: Message[], row: Message): Message[] {
  const held = all.findIndex((m) => m.id === row.id);
  if (held >= 0) return all.map((m, i) => (i === held ? { ...m, ...row } : m));
  // Not held here: it was moved in. One older than all that is shown would sit out of view.
  const oldest = all[0];
  if (oldest && byTime(row, oldest) < 0) return all;
  return [...all, row].sort(byTime);
}

function jobChanged(jobs: RunnerJob[], change: RowChange<RunnerJob>): RunnerJob[] {
  const row = (change.eventType === 'DELETE' ? change.old : change.new) as RunnerJob;
  if (!row?.id) return jobs;
  const rest = jobs.filter((j) => j.id !== row.id);
  if (change.eventType === 'DELETE' || !liveJob(row)) return rest.length === jobs.length ? jobs : rest;
  return rest.length === jobs.length ? [...rest, row] : jobs.map((j) => (j.id === row.id ? row : j));
}

function watchChanged(watches: Watch[], change: RowChange<Watch>): Watch[] {
  const row = (change.eventType === 'DELETE' ? change.old : change.new) as Watch;
  if (!row?.id) return watches;
  const rest = watches.filter((w) => w.id !== row.id);
  return change.eventType !== 'DELETE' && liveWatch(row) ? [...rest, row] : rest;
}

/** The rows after one change; the same object when the change alters nothing. */
export function applyChange(rows: ThreadRows, change: ThreadChange): ThreadRows {
  switch (change.kind) {
    case 'message-added':
      return rows.all.some((m) => m.id === change.row.id) ? rows : { ...rows, all: [...rows.all, change.row].sort(byTime) };
    case 'message-changed': {
      const all = messageChanged(rows.all, change.row);
      return all === rows.all ? rows : { ...rows, all };
    }
    case 'message-gone':
      return rows.all.some((m) => m.id === change.id) ? { ...rows, all: rows.all.filter((m) => m.id !== change.id) } : rows;
    case 'job': {
      const jobs = jobChanged(rows.jobs, change.change);
      return jobs === rows.jobs ? rows : { ...rows, jobs };
    }
    case 'watch':
      return { ...rows, watches: watchChanged(rows.watches, change.change) };
    case 'reaction-added':
      if (!rows.all.some((m) => m.id === change.row.message_id) || rows.reactions.some((r) => sameReaction(r, change.row))) return rows;
      return { ...rows, reactions: [...rows.reactions, change.row] };
    case 'reaction-removed': {
      const { old } = change;
      if (!old.message_id || !old.member_id || !old.emoji) return rows;
      const gone = old as Reaction;
      return rows.reactions.some((r) => sameReaction(r, gone)) ? { ...rows, reactions: rows.reactions.filter((r) => !sameReaction(r, gone)) } : rows;
    }
  }
}

/**
 * The read's messages, each one that is the same as a held one taken as the held object, and
 * the held list itself when nothing differs: a read again after the channel joined then draws
 * nothing again.
 */
export function sameAsHeld(held: readonly Message[], read: Message[]): Message[] {
  const byId = new Map(held.map((m) => [m.id, m]));
  let differs = held.length !== read.length;
  const messages = read.map((m, i) => {
    const mine = byId.get(m.id);
    if (mine && JSON.stringify(mine) === JSON.stringify(m)) {
      if (held[i] !== mine) differs = true;
      return mine;
    }
    differs = true;
    return m;
  });
  return differs ? messages : (held as Message[]);
}

/** A read's rows with the changes that came since it was sent played over them, in order. */
export function replayed(read: ThreadRows, changes: readonly ThreadChange[]): ThreadRows {
  return changes.reduce(applyChange, read);
}
