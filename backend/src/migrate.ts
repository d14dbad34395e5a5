// Applies sql/NNN_*.sql in order to one database, each file once, in its own transaction.
// A profile may leave out files (by their number) to stand for an older back end.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import pg from 'pg';
import { backendRoot, type Config } from './config.ts';

export interface MigrateOptions {
  database?: string;
  without?: string[]; // file numbers such as "600"
  seed?: boolean;
  fresh?: boolean; // drop and create the database first
}

const nameRule = /^[a-z_][a-z0-9_]*$/;

function superuser(config: Config, database: string): pg.Client {
  return new pg.Client({
    host: config.db_host,
    port: config.db_port,
    database,
    user: 'postgres',
    password: config.secrets.db_superuser_password,
    application_name: 'vell-migrate',
  });
}

export function migrationFiles(without: string[] = []): string[] {
  return readdirSync(join(backendRoot, 'sql'))
    .filter((f) => /^\d{3}_[a-z0-9_]+\.sql$/.test(f))
    .filter((f) => !without.includes(f.slice(0, 3)))
    .sort();
}

export async function migrate(config: Config, options: MigrateOptions = {}): Promise<string[]> {
  const database = options.database ?? config.db_name;
  if (!nameRule.test(database)) throw new Error(`not a database name: ${database}`);
  const admin = superuser(config, 'postgres');
  await admin.connect();
  // Roles are shared by the whole cluster: migrations of several databases take turns.
  await admin.query('select pg_advisory_lock(7412)');
  let created = false;
  try {
    if (options.fresh) {
      await admin.query(`drop database if exists "${database}" with (force)`);
    }
    const exists = await admin.query('select 1 from pg_database where datname = $1', [database]);
    if (exists.rowCount === 0) {
      await admin.query(`create database "${database}"`);
      created = true;
    }
    const pw = await admin.query("select format('alter role authenticator password %L', $1::text) as sql",
      [config.secrets.db_authenticator_password]);
    await admin.query('create role authenticator login noinherit').catch(() => {});
    await admin.query(pw.rows[0].sql);
  } catch (err) {
    await admin.end();
    throw err;
  }

  const db = superuser(config, database);
  await db.connect();
  const applied: string[] = [];
  try {
    await db.query('create schema if not exists vell_migrations');
    await db.query('create table if not exists vell_migrations.applied (name text primary key, applied_at timestamptz not null default now())');
    const done = new Set((await db.query('select name from vell_migrations.applied')).rows.map((r) => r.name as string));
    for (const file of migrationFiles(options.without)) {
      if (done.has(file)) continue;
      const sql = readFileSync(join(backendRoot, 'sql', file), 'utf8');
      try {
        await db.query('begin');
        await db.query(sql);
        await db.query('insert into vell_migrations.applied (name) values ($1)', [file]);
        await db.query('commit');
      } catch (err) {
        await db.query('rollback');
        throw new Error(`${file}: ${(err as Error).message}`);
      }
      applied.push(file);
    }
    if (options.seed && (created || options.fresh)) {
      await db.query(readFileSync(join(backendRoot, 'seed', 'seed.sql'), 'utf8'));
      applied.push('seed.sql');
    }
    // The realtime judges are written from the read policies as they now stand.
    if ((await db.query("select to_regprocedure('realtime.write_judges()') is not null as present")).rows[0].present) {
      await db.query('select realtime.write_judges()');
    }
    await db.query("select pg_notify('vell_schema', 'reload')");
  } finally {
    await db.end();
    await admin.end();
  }
  return applied;
}
