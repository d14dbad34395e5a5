// The database pool and the one way requests reach it: a transaction run as the caller's
// role with the caller's claims, so row-level security decides. One caller holds at most a
// few of the pool's connections at once, and each statement is cut short well before the
// others would give up waiting for a connection.
import pg from 'pg';
import { prepareValue } from 'pg/lib/utils.js';
import type { Config } from './config.ts';
import type { Claims } from './jwt.ts';

export type Role = 'anon' | 'authenticated' | 'service_role' | 'auth_admin';
const roles: ReadonlySet<string> = new Set(['anon', 'authenticated', 'service_role', 'auth_admin']);

export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && roles.has(value);
}

export interface Limits { poolSize: number; poolWaitMs: number; statementMs: number; perCaller: number }

const limitsOf = new WeakMap<pg.Pool, Limits>();
const gates = new WeakMap<pg.Pool, CallerGate>();

export function openPool(config: Config, database = config.db_name, size = config.db_pool_size, name = 'vell-gateway'): pg.Pool {
  const limits: Limits = {
    poolSize: size, poolWaitMs: config.db_pool_wait_ms,
    statementMs: config.db_statement_timeout_ms, perCaller: config.db_connections_per_caller,
  };
  const pool = new pg.Pool({
    host: config.db_host,
    port: config.db_port,
    database,
    user: 'authenticator',
    password: config.secrets.db_authenticator_password,
    max: limits.poolSize,
    connectionTimeoutMillis: limits.poolWaitMs,
    application_name: name,
  });
  pool.on('error', (err) => console.error('database pool:', err.message));
  limitsOf.set(pool, limits);
  gates.set(pool, new CallerGate(limits.perCaller, limits.poolWaitMs));
  return pool;
}

export type Db = pg.PoolClient;

// No connection came free in time: the caller may try again later.
export class Busy extends Error {
  constructor() { super('the back end is busy: try again in a moment'); }
}

// A token whose account was deleted: refused at once, not when the token expires.
export class AccountGone extends Error {
  constructor() { super('the account of this token no longer exists'); }
}

// Connections in use per caller; the rest of a caller's requests wait their turn.
export class CallerGate {
  private readonly held = new Map<string, { active: number; waiting: (() => void)[] }>();
  constructor(private readonly perCaller: number, private readonly waitMs: number) {}

  async enter(key: string): Promise<void> {
    const slot = this.held.get(key) ?? { active: 0, waiting: [] };
    this.held.set(key, slot);
    if (slot.active < this.perCaller) { slot.active++; return; }
    await new Promise<void>((resolve, reject) => {
      const turn = () => { clearTimeout(timer); resolve(); };
      const timer = setTimeout(() => {
        slot.waiting.splice(slot.waiting.indexOf(turn), 1);
        reject(new Busy());
      }, this.waitMs);
      slot.waiting.push(turn);
    });
  }

  leave(key: string): void {
    const slot = this.held.get(key);
    if (!slot) return;
    const next = slot.waiting.shift();
    if (next) return next(); // the connection's place passes to the next request of this caller
    slot.active--;
    if (slot.active === 0) this.held.delete(key);
  }
}

const uuidRule = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// Signed-in callers are queued each on their own; the back end's own work (service and
// sign-in roles) and anonymous reads (which touch no one's rows) are not.
function callerKey(role: Role, claims: Claims): string | null {
  if (role === 'service_role' || role === 'auth_admin') return null;
  return typeof claims.sub === 'string' ? claims.sub : null;
}

// A connection for one caller, held by `use` with the caller's turn at the gate.
async function withConnection<T>(pool: pg.Pool, role: Role, claims: Claims, use: (db: pg.PoolClient) => Promise<T>): Promise<T> {
  if (!isRole(role)) throw new Error(`not a role: ${String(role)}`);
  const gate = gates.get(pool);
  const key = callerKey(role, claims);
  if (gate && key) await gate.enter(key);
  try {
    let db: pg.PoolClient;
    try {
      db = await pool.connect();
    } catch (err) {
      if (/timeout/i.test((err as Error).message)) throw new Busy();
      throw err;
    }
    try {
      return await use(db);
    } catch (err) {
      await db.query('rollback').catch(() => {});
      throw err;
    } finally {
      db.release();
    }
  } finally {
    if (gate && key) gate.leave(key);
  }
}

// The caller's settings for one transaction as SQL text: its role, claims and statement timeout,
// and for a signed-in person of the gateway's pool the check that the account still exists
// (`alive`). Every value in it is a quoted literal.
function callerSettings(pool: pg.Pool, db: pg.PoolClient, role: Role, claims: Claims, check: 'answer' | 'raise'): string {
  const limits = limitsOf.get(pool);
  const sub = limits && role === 'authenticated' && typeof claims.sub === 'string' && uuidRule.test(claims.sub) ? claims.sub : null;
  const text = (v: string) => db.escapeLiteral(v);
  const alive = !sub ? 'true' : check === 'answer' ? `auth.account_exists(${text(sub)}::uuid)` : `auth.require_account(${text(sub)}::uuid)`;
  return `select set_config('role', ${text(role)}, true),
      set_config('request.jwt.claims', ${text(JSON.stringify(claims))}, true),
      set_config('statement_timeout', ${text(`${limits?.statementMs ?? 15_000}ms`)}, true), ${alive} as alive`;
}

export async function runAs<T>(pool: pg.Pool, role: Role, claims: Claims, work: (db: Db) => Promise<T>): Promise<T> {
  return withConnection(pool, role, claims, async (db) => {
    // The transaction's start and the caller's role and claims in one round trip.
    const [, set] = await db.query(`begin; ${callerSettings(pool, db, role, claims, 'answer')}`) as unknown as pg.QueryResult<{ alive: boolean }>[];
    if (!set.rows[0].alive) throw new AccountGone();
    const result = await work(db);
    await db.query('commit');
    return result;
  });
}

// One statement as the caller in one round trip: the caller's settings and the statement with
// its values written in as quoted literals (as the client library would send them), as one
// text of two statements. The server runs such a text as one transaction of its own, so the
// settings end with it, and an error in either undoes both; no begin and commit are needed.
// A deleted account's check raises, so the statement after it never runs.
export async function queryAs<R extends pg.QueryResultRow>(pool: pg.Pool, role: Role, claims: Claims, sql: string,
  values: unknown[]): Promise<pg.QueryResult<R>> {
  return withConnection(pool, role, claims, async (db) => {
    const statement = withValues(sql, (n) => literalOf(db, values[n - 1]));
    try {
      const results = await db.query(`${callerSettings(pool, db, role, claims, 'raise')}; ${statement}`) as unknown as pg.QueryResult<R>[];
      return results[1];
    } catch (err) {
      if ((err as { code?: string }).code === accountGoneCode) throw new AccountGone();
      throw err;
    }
  });
}

const accountGoneCode = 'VL401'; // auth.require_account

// The statement with each placeholder $n replaced by `literal(n)`. Only placeholders outside
// quotes are values: inside a quoted name or string (a caller's alias like "a$1" is one) they
// are text, and a value written there could end the quotes and run as SQL.
export function withValues(sql: string, literal: (n: number) => string): string {
  let out = '';
  let i = 0;
  while (i < sql.length) {
    const c = sql[i];
    if (c === '"' || c === "'") {
      const end = quotedEnd(sql, i, c);
      out += sql.slice(i, end);
      i = end;
    } else if (c === '$' && /[0-9]/.test(sql[i + 1] ?? '')) {
      let j = i + 1;
      while (/[0-9]/.test(sql[j] ?? '')) j += 1;
      out += literal(Number(sql.slice(i + 1, j)));
      i = j;
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

// Where a quoted name or string opened at `start` ends: a doubled quote stays inside.
function quotedEnd(sql: string, start: number, quote: string): number {
  let i = start + 1;
  for (;;) {
    const next = sql.indexOf(quote, i);
    if (next < 0) return sql.length;
    if (sql[next + 1] !== quote) return next + 1;
    i = next + 2;
  }
}

function literalOf(db: pg.PoolClient, value: unknown): string {
  const text = prepareValue(value);
  if (text === null) return 'null';
  return db.escapeLiteral(typeof text === 'string' ? text : `\\x${text.toString('hex')}`);
}
