// What the realtime workers hold together, kept in the gateway itself: how many channels each
// person holds over all sockets of all workers (so the limit per person is one limit), and who
// watches deletions of each table, which the database must know before a row goes.
import type pg from 'pg';
import { runAs } from '../db.ts';

// A channel as the registry sees it: whose it is, in which role, and the tables whose
// deletions it takes.
export interface Holding { account: string | null; role: string; deletes: string[] }

export class Registry {
  private readonly channels = new Map<string, number>(); // account → channels
  private readonly watchers = new Map<string, number>(); // "table|account|role" → channels
  private syncs: Promise<void> = Promise.resolve();

  constructor(private readonly pool: pg.Pool) {}

  // Subscribers of an earlier run of the gateway are gone.
  async reset(): Promise<void> {
    await runAs(this.pool, 'service_role', {}, (db) => db.query('delete from realtime.subscribers'));
  }

  // A channel comes: refused (false) when its person already holds `limit` channels; otherwise
  // counted at once, with a promise kept once the database knows it watches deletions (so no
  // deletion after SUBSCRIBED is judged without it).
  join(h: Holding, limit: number): false | Promise<void> {
    if (h.account !== null && (this.channels.get(h.account) ?? 0) >= limit) return false;
    this.count(h, +1);
    return this.watch(h, +1);
  }

  leave(h: Holding): Promise<void> {
    this.count(h, -1);
    return this.watch(h, -1);
  }

  // A token push may hand a channel to another person or role; it is not refused for the limit.
  async replace(old: Holding, now: Holding): Promise<void> {
    this.count(now, +1);
    this.count(old, -1);
    await this.watch(now, +1);
    await this.watch(old, -1);
  }

  settled(): Promise<void> {
    return this.syncs;
  }

  private count(h: Holding, step: 1 | -1): void {
    if (h.account === null) return;
    const n = (this.channels.get(h.account) ?? 0) + step;
    if (n > 0) this.channels.set(h.account, n);
    else this.channels.delete(h.account);
  }

  // Counts change at once; the database follows in order, each write taking the count as it
  // stands then, so a leave and a join of the same person can never end in the wrong state.
  private watch(h: Holding, step: 1 | -1): Promise<void> {
    const { account, role } = h;
    if (!account || role === 'service_role') return this.syncs;
    for (const table of new Set(h.deletes)) {
      const key = `${table}|${account}|${role}`;
      const n = (this.watchers.get(key) ?? 0) + step;
      if (n > 0) this.watchers.set(key, n);
      else this.watchers.delete(key);
      this.syncs = this.syncs.then(() => runAs(this.pool, 'service_role', {}, (db) => this.watchers.has(key)
        ? db.query('insert into realtime.subscribers (table_name, account_id, role) values ($1, $2, $3) on conflict do nothing',
          [table, account, role])
        : db.query('delete from realtime.subscribers where table_name = $1 and account_id = $2 and role = $3',
          [table, account, role]))).then(() => {}, (err) => console.error('realtime subscribers:', err.message));
    }
    return this.syncs;
  }
}
