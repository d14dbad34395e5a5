// What the data API serves: the tables, columns, keys and procedures of schema `public`,
// read from the catalog. Every identifier that reaches SQL is taken from here.
import type pg from 'pg';

export interface Column { name: string; type: string }
export interface ForeignKey { name: string; table: string; columns: string[]; refTable: string; refColumns: string[] }
export interface Table { name: string; columns: Column[]; primaryKey: string[] }
export type Returns = 'void' | 'scalar' | 'row' | 'setof-scalar' | 'setof-row';
export interface Procedure { name: string; args: { name: string; type: string }[]; required: number; returns: Returns }

export interface Schema {
  tables: Map<string, Table>;
  foreignKeys: ForeignKey[];
  procedures: Map<string, Procedure[]>;
}

export async function loadSchema(db: pg.Pool | pg.PoolClient): Promise<Schema> {
  const cols = await db.query(`
    select c.relname as table, a.attname as name, format_type(a.atttypid, a.atttypmod) as type
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
    where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p')
    order by c.relname, a.attnum`);
  const cons = await db.query(`
    select con.conname as name, con.contype as kind, cl.relname as table, fcl.relname as ref_table,
      array(select a.attname::text from unnest(con.conkey) with ordinality k(n, o)
            join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n order by k.o) as columns,
      array(select a.attname::text from unnest(con.confkey) with ordinality k(n, o)
            join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n order by k.o) as ref_columns
    from pg_constraint con
    join pg_class cl on cl.oid = con.conrelid join pg_namespace n on n.oid = cl.relnamespace
    left join pg_class fcl on fcl.oid = con.confrelid left join pg_namespace fn on fn.oid = fcl.relnamespace
    where n.nspname = 'public' and (con.contype = 'p' or (con.contype = 'f' and fn.nspname = 'public'))`);
  const procs = await db.query(`
    select p.proname as name, p.proretset as set, format_type(p.prorettype, null) as rettype, t.typtype,
      p.pronargdefaults as ndefaults, coalesce(p.proargnames, '{}') as argnames,
      coalesce(p.proargmodes::text[], '{}') as argmodes,
      array(select format_type(x, null) from unnest(p.proargtypes) x) as argtypes
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_type t on t.oid = p.prorettype
    where n.nspname = 'public' and p.prokind = 'f'`);

  const tables = new Map<string, Table>();
  for (const r of cols.rows) {
    let t = tables.get(r.table);
    if (!t) tables.set(r.table, (t = { name: r.table, columns: [], primaryKey: [] }));
    t.columns.push({ name: r.name, type: r.type });
  }
  const foreignKeys: ForeignKey[] = [];
  for (const r of cons.rows) {
    if (r.kind === 'p') {
      const t = tables.get(r.table);
      if (t) t.primaryKey = r.columns;
    } else {
      foreignKeys.push({ name: r.name, table: r.table, columns: r.columns, refTable: r.ref_table, refColumns: r.ref_columns });
    }
  }
  const procedures = new Map<string, Procedure[]>();
  for (const r of procs.rows) {
    const names: string[] = r.argnames;
    const modes: string[] = r.argmodes.length ? r.argmodes : names.map(() => 'i');
    const inNames = names.filter((_, i) => ['i', 'b', 'v'].includes(modes[i] ?? 'i'));
    const args = (r.argtypes as string[]).map((type, i) => ({ name: inNames[i] ?? '', type }));
    const composite = r.typtype === 'c' || r.rettype === 'record';
    const returns: Returns = r.rettype === 'void' ? 'void'
      : r.set ? (composite ? 'setof-row' : 'setof-scalar') : (composite ? 'row' : 'scalar');
    const list = procedures.get(r.name) ?? [];
    list.push({ name: r.name, args, required: args.length - r.ndefaults, returns });
    procedures.set(r.name, list);
  }
  return { tables, foreignKeys, procedures };
}
