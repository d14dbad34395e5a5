// Delivery of captured changes: ids arrive by LISTEN in commit order, are read in batches and
// handed to every channel whose binding matches and whose subscriber may read the row, as
// judged by PostgreSQL in the subscriber's role and claims, for all subscribers of a batch at
// once. One batch at a time, in order, so no table's changes are ever reordered.
import pg from 'pg';
import type { Config } from '../config.ts';
import { queryAs, runAs } from '../db.ts';
import { bindingMatches, takesDeletes, type Change } from './bindings.ts';
import { keysOf, loadCatalog, type Catalog } from './catalog.ts';
import type { Holding } from './registry.ts';
import { canReceive, type Channel, type Subscriber } from './channel.ts';

const batchSize = 500;

interface Delivery { channel: Channel; ids: number[]; old: 'full' | 'keys' }
// The channels of one role and claims, with the changes each of them asks about.
interface Asker { subscriber: Subscriber; hits: { channel: Channel; index: number; ids: number[] }[] }

// Channels of the same role and claims are judged as one.
const identityOf = (s: Subscriber) => `${s.role}\n${JSON.stringify(s.claims)}`;

// Many subscribers are judged in a few shares side by side, each on a connection of its own.
const shareSize = 25;
const maxShares = 8;
function shares<T>(items: T[]): T[][] {
  const count = Math.min(maxShares, Math.ceil(items.length / shareSize));
  const size = Math.ceil(items.length / Math.max(1, count));
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

// The gateway's registry, as a hub sees it (in a worker, over the worker's channel to it).
export interface RegistryLink {
  join(h: Holding, limit: number): Promise<boolean>;
  leave(h: Holding): void;
  replace(old: Holding, now: Holding): Promise<void>;
}

const holdingOf = (channel: Channel, who: Subscriber): Holding => ({
  account: typeof who.claims.sub === 'string' ? who.claims.sub : null,
  role: who.role,
  deletes: [...new Set(channel.bindings.filter(takesDeletes).map((b) => b.table))],
});

export class Hub {
  private readonly channels = new Set<Channel>();
  private readonly joining = new Set<Channel>();
  catalog!: Catalog;
  private listener?: pg.Client;
  private pending: number[] = [];
  private recent = new Set<number>(); // ids announced lately, to catch up without repeats
  private lostAt?: Date;
  private draining?: Promise<void>;
  private stopped = false;

  constructor(private readonly config: Config, private readonly pool: pg.Pool, private readonly registry: RegistryLink) {}

  async start(): Promise<void> {
    this.catalog = await loadCatalog(this.pool);
    await this.listen();
  }

  async stop(): Promise<void> {
    this.stopped = true;
    await this.draining;
    await this.listener?.end().catch(() => {});
    await this.pool.end().catch(() => {});
  }

  private async listen(): Promise<void> {
    const client = new pg.Client({
      host: this.config.db_host, port: this.config.db_port, database: this.config.db_name,
      user: 'authenticator', password: this.config.secrets.db_authenticator_password,
      application_name: 'vell-realtime',
    });
    client.on('notification', (n) => {
      if (n.channel === 'vell_schema') {
        loadCatalog(this.pool).then((c) => { this.catalog = c; }, (err) => console.error('realtime catalog:', err.message));
        return;
      }
      const id = Number(n.payload);
      if (Number.isSafeInteger(id)) this.enqueue(id);
    });
    // A lost listener comes back and picks up, in id order, what was stored meanwhile.
    let lost = false;
    const onLost = (why: string) => {
      if (lost || this.stopped) return;
      lost = true;
      console.error('realtime listener:', why);
      this.lostAt ??= new Date();
      client.end().catch(() => {});
      this.reconnect();
    };
    client.on('error', (err) => onLost(err.message));
    client.on('end', () => onLost('the connection ended'));
    try {
      await client.connect();
      await client.query('listen vell_realtime');
      await client.query('listen vell_schema');
    } catch (err) {
      lost = true; // the caller tries again; this client's own events must not as well
      client.end().catch(() => {});
      throw err;
    }
    this.listener = client;
    if (this.lostAt) {
      const since = this.lostAt;
      this.lostAt = undefined;
      const missed = await runAs(this.pool, 'service_role', {}, (db) => db.query<{ id: string }>(
        `select id from realtime.changes where created_at >= $1::timestamptz - interval '1 second' order by id`, [since]));
      for (const r of missed.rows) if (!this.recent.has(Number(r.id))) this.enqueue(Number(r.id));
    }
  }

  // A channel is served once the registry has counted it ('full': its person holds the most
  // channels one may) and the database knows it watches deletions. A channel removed ('left')
  // or handed to another subscriber while that is asked is settled when the answer comes.
  async add(channel: Channel, limit: number): Promise<'joined' | 'full' | 'left'> {
    const asked = channel.subscriber;
    const holding = holdingOf(channel, asked);
    const answer = this.registry.join(holding, limit);
    this.joining.add(channel);
    const joined = await answer;
    const removed = !this.joining.delete(channel);
    if (!joined) return 'full';
    if (removed) {
      this.registry.leave(holding);
      return 'left';
    }
    this.channels.add(channel);
    if (channel.subscriber !== asked) await this.registry.replace(holding, holdingOf(channel, channel.subscriber));
    return 'joined';
  }

  remove(channel: Channel): void {
    if (this.joining.delete(channel)) return;
    if (this.channels.delete(channel)) this.registry.leave(holdingOf(channel, channel.subscriber));
  }

  async replaceSubscriber(channel: Channel, subscriber: Subscriber): Promise<void> {
    const old = channel.subscriber;
    channel.subscriber = subscriber;
    if (!this.channels.has(channel)) return;
    await this.registry.replace(holdingOf(channel, old), holdingOf(channel, subscriber));
  }

  private reconnect(): void {
    setTimeout(() => {
      if (this.stopped) return;
      this.listen().catch((err) => {
        console.error('realtime listener:', (err as Error).message);
        this.reconnect();
      });
    }, 1000).unref();
  }

  private enqueue(id: number): void {
    this.recent.add(id);
    if (this.recent.size > 20_000) this.recent.delete(this.recent.values().next().value as number);
    this.pending.push(id);
    if (!this.draining) this.draining = this.drain().finally(() => { this.draining = undefined; });
  }

  private async drain(): Promise<void> {
    while (this.pending.length) {
      const ids = this.pending.splice(0, batchSize);
      try {
        const changes = await this.read(ids);
        await this.deliver(changes);
      } catch (err) {
        console.error('realtime delivery:', (err as Error).message);
      }
    }
  }

  private async read(ids: number[]): Promise<Change[]> {
    const rows = await queryAs(this.pool, 'service_role', {},
      'select id, table_name, type, record, old_record, readers, commit_timestamp from realtime.changes where id = any($1::bigint[])', [ids]);
    const byId = new Map(rows.rows.map((r) => [Number(r.id), r]));
    return ids.flatMap((id) => {
      const r = byId.get(id);
      return r ? [{ id, table: r.table_name, type: r.type, record: r.record, old: r.old_record, readers: r.readers,
        commitTimestamp: r.commit_timestamp }] : [];
    });
  }

  // Each change is judged once for all its subscribers: per table, one call puts the batch's
  // rows to every subscriber's read rule (realtime.visible_rows); channels acting for the same
  // role and claims share one judgement. Frames then go out in the batch's order.
  private async deliver(changes: Change[]): Promise<void> {
    const perChange: Delivery[][] = changes.map(() => []);
    const byTable = new Map<string, Map<string, Asker>>();
    for (const channel of this.channels) {
      if (!canReceive(channel)) continue;
      const { role, claims } = channel.subscriber;
      changes.forEach((c, index) => {
        const ids = channel.bindings.filter((b) => bindingMatches(b, c)).map((b) => b.id);
        if (!ids.length) return;
        // A deletion was judged before the row went: its readers came with it.
        if (c.type === 'DELETE') {
          if (role === 'service_role' || (c.readers ?? []).includes(String(claims.sub))) {
            perChange[index].push({ channel, ids, old: 'keys' });
          }
          return;
        }
        const askers = byTable.get(c.table) ?? new Map<string, Asker>();
        byTable.set(c.table, askers);
        const key = identityOf(channel.subscriber);
        const asker = askers.get(key) ?? { subscriber: channel.subscriber, hits: [] };
        askers.set(key, asker);
        asker.hits.push({ channel, index, ids });
      });
    }
    await Promise.all([...byTable].map(([table, askers]) => this.judge(table, [...askers.values()], changes, perChange)));
    changes.forEach((c, i) => {
      const data = { full: '', keys: '' }; // the change's data, encoded once for all its channels
      for (const d of perChange[i]) {
        data[d.old] ||= JSON.stringify(this.dataOf(d, c));
        d.channel.sendText(`[null,null,${JSON.stringify(d.channel.topic)},"postgres_changes",{"ids":${JSON.stringify(d.ids)},"data":${data[d.old]}}]`);
      }
    });
  }

  private async judge(table: string, askers: Asker[], changes: Change[], perChange: Delivery[][]): Promise<void> {
    // The rows asked about: each hit change's new row (inserts, updates) and old row (updates).
    const rows: unknown[] = [];
    const slots = new Map<number, { fresh: number; old: number }>();
    for (const index of new Set(askers.flatMap((a) => a.hits.map((h) => h.index)))) {
      const c = changes[index];
      const slot = { fresh: -1, old: -1 };
      if (c.record) { slot.fresh = rows.length; rows.push(c.record); }
      if (c.old) { slot.old = rows.length; rows.push(c.old); }
      slots.set(index, slot);
    }
    const rowsJson = JSON.stringify(rows);
    await Promise.all(shares(askers).map(async (share) => {
      let answer: pg.QueryResult<{ subscriber: number; ord: number | null; outcome: string }>;
      try {
        answer = await queryAs(this.pool, 'service_role', {},
          'select subscriber, ord, outcome from realtime.visible_rows($1, $2::jsonb, $3::jsonb)',
          [table, JSON.stringify(share.map((a) => a.subscriber)), rowsJson]);
      } catch (err) {
        // These subscribers miss these changes; the other shares still get theirs.
        return console.error(`realtime check on ${table}:`, (err as Error).message);
      }
      const seen = share.map(() => new Set<number>());
      const barred = new Set<number>();
      for (const r of answer.rows) {
        const at = r.subscriber - 1;
        if (r.outcome === 'visible' && r.ord !== null) { seen[at].add(r.ord - 1); continue; }
        barred.add(at);
        // A deleted account's channels are served no more.
        if (r.outcome === 'gone') for (const h of share[at].hits) this.remove(h.channel);
        else console.error(`realtime check on ${share[at].hits[0].channel.topic}:`, r.outcome);
      }
      share.forEach((asker, at) => {
        if (barred.has(at)) return;
        for (const h of asker.hits) {
          const c = changes[h.index];
          const s = slots.get(h.index)!;
          const oldVisible = s.old >= 0 && seen[at].has(s.old);
          if (s.fresh >= 0 && seen[at].has(s.fresh)) {
            perChange[h.index].push({ channel: h.channel, ids: h.ids, old: oldVisible && c.type === 'UPDATE' ? 'full' : 'keys' });
          }
        }
      });
    }));
  }

  private dataOf(d: Delivery, c: Change) {
    const data: Record<string, unknown> = {
      schema: 'public', table: c.table, commit_timestamp: c.commitTimestamp, type: c.type,
      columns: this.catalog.tables.get(c.table) ?? [], errors: null,
    };
    if (c.record) data.record = c.record;
    // Deletes carry only the key; an update shows the old row whole only to who could read it.
    if (c.old) data.old_record = d.old === 'full' ? c.old : keysOf(this.catalog, c.table, c.old);
    return data;
  }
}
