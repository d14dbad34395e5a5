// What the realtime service knows of the schema: the captured tables with their columns and
// keys, and each table's read rules as one SQL condition per role, taken from the database's
// own row-level security policies so that PostgreSQL, as the subscriber, judges every row.
import type pg from 'pg';
import type { Role } from '../db.ts';

export interface Column { name: string; type: string }
export type Tables = Map<string, Column[]>;

export interface Catalog {
  tables: Tables;
  keys: Map<string, string[]>;
  readRule(table: string, role: Role): string;
  // Whether the role may read the table at all (its table privilege), known at load.
  canRead(table: string, role: Role): boolean;
}

interface PolicyRow { table: string; rls: boolean; permissive: boolean | null; cmd: string | null; roles: string[] | null; qual: string | null }

const quote = (name: string) => `"${name.replace(/"/g, '""')}"`;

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
  const policies = await pool.query<PolicyRow>(`
    select c.relname as table, c.relrowsecurity as rls, p.polpermissive as permissive, p.polcmd::text as cmd,
           case when p.oid is null then null
                when p.polroles = '{0}' then array['public']
                else array(select rolname::text from pg_roles r where r.oid = any(p.polroles)) end as roles,
           pg_get_expr(p.polqual, p.polrelid) as qual
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    left join pg_policy p on p.polrelid = c.oid
    where n.nspname = 'public' and c.relname = any($1)`, [names]);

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
  const rules = new Map<string, string>();
  const readRule = (table: string, role: Role): string => {
    const cacheKey = `${table}/${role}`;
    const known = rules.get(cacheKey);
    if (known) return known;
    const rows = policies.rows.filter((p) => p.table === table);
    let rule: string;
    if (role === 'service_role') rule = 'true';
    else if (!rows[0]?.rls) rule = 'true';
    else {
      const applies = rows.filter((p) => p.cmd !== null && (p.cmd === 'r' || p.cmd === '*')
        && p.roles !== null && (p.roles.includes('public') || p.roles.includes(role)));
      const permissive = applies.filter((p) => p.permissive).map((p) => `(${p.qual ?? 'true'})`);
      const restrictive = applies.filter((p) => !p.permissive).map((p) => `(${p.qual ?? 'true'})`);
      rule = [permissive.length ? `(${permissive.join(' or ')})` : 'false', ...restrictive].join(' and ');
    }
    const full = `has_table_privilege(${literal(`public.${quote(table)}`)}, 'select') and ${rule}`;
    rules.set(cacheKey, full);
    return full;
  };
  return { tables, keys, readRule, canRead: (table, role) => readable.has(`${table}/${role}`) };
}

function literal(text: string): string {
  return `'${text.replace(/'/g, "''")}'`;
}

// One query tells, for a list of rows of one table, which the current role may read: each row
// is rebuilt as a row of the table and put through the table's read rule.
export function visibilityQuery(catalog: Catalog, table: string, role: Role): string {
  const t = quote(table);
  return `select vell_row.vell_ord::int as ord,
      exists (select 1 from jsonb_populate_record(null::public.${t}, vell_row.vell_rec) as ${t}
              where ${catalog.readRule(table, role)}) as ok
    from jsonb_array_elements($1::jsonb) with ordinality as vell_row(vell_rec, vell_ord)`;
}

export function keysOf(catalog: Catalog, table: string, row: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const k of catalog.keys.get(table) ?? []) out[k] = row[k];
  return out;
}
