// The database pool and the one way requests reach it: a transaction run as the caller's
// role with the caller's claims, so row-level security decides.
import pg from 'pg';
import type { Config } from './config.ts';
import type { Claims } from './jwt.ts';

export type Role = 'anon' | 'authenticated' | 'service_role' | 'auth_admin';
const roles: ReadonlySet<string> = new Set(['anon', 'authenticated', 'service_role', 'auth_admin']);

export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && roles.has(value);
}

export function openPool(config: Config, database = config.db_name): pg.Pool {
  const pool = new pg.Pool({
    host: config.db_host,
    port: config.db_port,
    database,
    user: 'authenticator',
    password: config.secrets.db_authenticator_password,
    max: 20,
    application_name: 'vell-gateway',
  });
  pool.on('error', (err) => console.error('database pool:', err.message));
  return pool;
}

export type Db = pg.PoolClient;

export async function runAs<T>(pool: pg.Pool, role: Role, claims: Claims, work: (db: Db) => Promise<T>): Promise<T> {
  if (!isRole(role)) throw new Error(`not a role: ${String(role)}`);
  const db = await pool.connect();
  try {
    await db.query('begin');
    await db.query(
      "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), set_config('statement_timeout', '15s', true)",
      [role, JSON.stringify(claims)],
    );
    const result = await work(db);
    await db.query('commit');
    return result;
  } catch (err) {
    await db.query('rollback').catch(() => {});
    throw err;
  } finally {
    db.release();
  }
}
