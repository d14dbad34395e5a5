// What the realtime service knows of the schema: the captured tables with their columns and
// keys, and which roles may read each at all. Rows are judged in the database, by the tables'
// own read policies (realtime.visible_rows).
import type pg from 'pg';
import type { Role } from '../db.ts';

export interface Column { name: string; type: string }
export type Tables = Map<string, Column[]>;

export interface Catalog {
  tables: Tables;
  keys: Map<string, string[]>;
  // Whether the role may read the table at all (its table privilege), known at load.
  canRead(table: string, role: Role): boolean;
}

export async function loadCatalog(pool: pg.Pool): Promise<Catalog> {
  const captured = await pool.query<{ table: string }>(`
    select distinct c.relname as table
    from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and t.tgname = 'realtime_capture'`);
  const names = captured.rows.map((r) => r.table);
  const cols = await pool.query<{ table: string; name: string; type: string; key: boolean }>(`
    select c.relname as table, a.attname as name, t.typname as type,
           coalesce(a.attnum = any(i.indkey::int2[]), false) as key
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
    join pg_type t on t.oid = a.atttypid
    left join pg_index i on i.indrelid = c.oid and i.indisprimary
    where n.nspname = 'public' and c.relname = any($1)
    order by c.relname, a.attnum`, [names]);
  const tables: Tables = new Map(names.map((n) => [n, []]));
  const keys = new Map<string, string[]>(names.map((n) => [n, []]));
  for (const c of cols.rows) {
    tables.get(c.table)!.push({ name: c.name, type: c.type });
    if (c.key) keys.get(c.table)!.push(c.name);
  }
  const grants = await pool.query<{ table: string; role: string }>(`
    select c.relname as table, r as role
    from pg_class c join pg_namespace n on n.oid = c.relnamespace, unnest(array['anon', 'authenticated', 'service_role']) r
    where n.nspname = 'public' and c.relname = any($1) and has_table_privilege(r, c.oid, 'SELECT')`, [names]);
  const readable = new Set(grants.rows.map((g) => `${g.table}/${g.role}`));
  return { tables, keys, canRead: (table, role) => readable.has(`${table}/${role}`) };
}

export function keysOf(catalog: Catalog, table: string, row: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const k of catalog.keys.get(table) ?? []) out[k] = row[k];
  return out;
}
