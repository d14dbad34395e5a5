// Turns parsed requests into SQL. Identifiers come only from the schema cache and are
// quoted; every value is a numbered parameter.
import { badQuery, noColumn, noRelation, noTable, rest } from './errors.ts';
import type { Condition, Filter, Order, SelectItem } from './parse.ts';
import type { ForeignKey, Schema, Table } from './schema.ts';

export class Params {
  readonly values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

export const ident = (name: string) => `"${name.replace(/"/g, '""')}"`;
export const tableRef = (t: Table) => `"public".${ident(t.name)}`;

export function tableOf(schema: Schema, name: string): Table {
  const t = schema.tables.get(name);
  if (!t) throw noTable(name);
  return t;
}

export function columnOf(t: Table, name: string): string {
  if (!t.columns.some((c) => c.name === name)) throw noColumn(t.name, name);
  return ident(name);
}

const comparisons: Record<string, string> = {
  eq: '=', neq: '<>', gt: '>', gte: '>=', lt: '<', lte: '<=', like: 'like', ilike: 'ilike',
  match: '~', imatch: '~*', cs: '@>', cd: '<@', ov: '&&',
};
const isValues: Record<string, string> = { null: 'null', true: 'true', false: 'false', unknown: 'unknown' };

// Pattern filters are the one kind of filter whose cost grows with the pattern as well as the
// text: long patterns and many wildcards are refused, and regular expressions may not refer
// back to their own groups (which can make a match take exponential time).
export const patternLimits = { maxLength: 200, maxWildcards: 6 };

function checkPattern(op: string, value: string): void {
  if (value.length > patternLimits.maxLength) {
    throw badQuery(`a ${op} pattern holds at most ${patternLimits.maxLength} characters`);
  }
  const wildcards = op === 'like' || op === 'ilike' ? (value.match(/[*%]/g) ?? []).length
    : (value.match(/[*+?{]/g) ?? []).length;
  if (wildcards > patternLimits.maxWildcards) {
    throw badQuery(`a ${op} pattern holds at most ${patternLimits.maxWildcards} wildcards or repeats`);
  }
  if ((op === 'match' || op === 'imatch') && /\\[1-9]|\(\?[=!<]/.test(value)) {
    throw badQuery(`a ${op} pattern may not use back references or look-arounds`);
  }
}

function condition(t: Table, alias: string, c: Condition, p: Params): string {
  const col = `${alias}.${columnOf(t, c.column)}`;
  let sql: string;
  if (c.op === 'is') {
    const v = isValues[String(c.value).toLowerCase()];
    if (!v) throw badQuery(`"failed to parse filter (is.${c.value})"`, 'is takes null, true, false or unknown');
    sql = `${col} is ${v}`;
  } else if (c.op === 'in') {
    sql = `${col} = any(${p.add(c.value)})`;
  } else {
    let value = c.value as string;
    if (['like', 'ilike', 'match', 'imatch'].includes(c.op)) checkPattern(c.op, value);
    if (c.op === 'like' || c.op === 'ilike') value = value.replace(/\*/g, '%');
    sql = `${col} ${comparisons[c.op]} ${p.add(value)}`;
  }
  return c.negated ? `not (${sql})` : sql;
}

export function filterSql(t: Table, alias: string, f: Filter, p: Params, depth = 0): string {
  if (f.kind === 'cond') return condition(t, alias, f, p);
  if (depth > 8) throw badQuery('logic trees nest at most eight levels deep');
  if (f.items.length === 0) return f.op === 'and' ? 'true' : 'false';
  const sql = `(${f.items.map((i) => filterSql(t, alias, i, p, depth + 1)).join(f.op === 'and' ? ' and ' : ' or ')})`;
  return f.negated ? `not ${sql}` : sql;
}

export function orderSql(t: Table, alias: string, orders: Order[]): string {
  if (orders.length === 0) return '';
  return ' order by ' + orders.map((o) =>
    `${alias}.${columnOf(t, o.column)} ${o.desc ? 'desc' : 'asc'}${o.nulls ? ` nulls ${o.nulls}` : ''}`).join(', ');
}

// Filters and orders aimed at an embedded resource, keyed by its name or alias.
export interface EmbedOptions { filters: Map<string, Filter[]>; orders: Map<string, Order[]>; limits: Map<string, number> }

interface Relation { child: Table; fk: ForeignKey; toOne: boolean }

function relationOf(schema: Schema, parent: Table, name: string, hint?: string): Relation {
  const child = schema.tables.get(name);
  if (!child) throw noRelation(parent.name, name);
  const matches = (fk: ForeignKey) => !hint || fk.name === hint || fk.columns.includes(hint) || fk.refColumns.includes(hint);
  const toOne = schema.foreignKeys.filter((fk) => fk.table === parent.name && fk.refTable === child.name && matches(fk));
  const toMany = schema.foreignKeys.filter((fk) => fk.table === child.name && fk.refTable === parent.name && matches(fk));
  const all = [...toOne.map((fk) => ({ child, fk, toOne: true })), ...toMany.map((fk) => ({ child, fk, toOne: false }))];
  if (all.length === 0) throw noRelation(parent.name, name);
  if (all.length > 1) {
    throw rest(300, 'PGRST201', `Could not embed because more than one relationship was found for '${parent.name}' and '${name}'`,
      all.map((r) => r.fk.name).join(', '), `Try changing '${name}' to one of the foreign key names`);
  }
  return all[0];
}

function joinSql(rel: Relation, parentAlias: string, childAlias: string): string {
  const pairs = rel.fk.columns.map((c, i) => rel.toOne
    ? `${childAlias}.${ident(rel.fk.refColumns[i])} = ${parentAlias}.${ident(c)}`
    : `${childAlias}.${ident(c)} = ${parentAlias}.${ident(rel.fk.refColumns[i])}`);
  return pairs.join(' and ');
}

export interface Shape { columns: string; innerJoins: string[] }

// The select list of one level, with embeds as correlated subqueries.
export function shapeSql(schema: Schema, t: Table, alias: string, items: SelectItem[], opts: EmbedOptions, p: Params,
                         depth = 0, path = ''): Shape {
  const cols: string[] = [];
  const innerJoins: string[] = [];
  for (const item of items) {
    if (item.kind === 'star') {
      for (const c of t.columns) cols.push(`${alias}.${ident(c.name)}`);
    } else if (item.kind === 'column') {
      cols.push(`${alias}.${columnOf(t, item.name)} as ${ident(item.alias ?? item.name)}`);
    } else {
      if (depth > 3) throw badQuery('embeds nest at most four levels deep');
      const rel = relationOf(schema, t, item.relation, item.hint);
      const key = path + (item.alias ?? item.relation);
      const childAlias = `t${depth + 1}_${cols.length}`;
      const inner = shapeSql(schema, rel.child, childAlias, item.fields, opts, p, depth + 1, key + '.');
      const conds = [joinSql(rel, alias, childAlias), ...inner.innerJoins,
        ...(opts.filters.get(key) ?? []).map((f) => filterSql(rel.child, childAlias, f, p))];
      const where = conds.join(' and ');
      const from = `from ${tableRef(rel.child)} ${childAlias} where ${where}`;
      const name = ident(item.alias ?? item.relation);
      if (rel.toOne) {
        cols.push(`(select to_json(_e) from (select ${inner.columns} ${from} limit 1) _e) as ${name}`);
      } else {
        const limit = opts.limits.get(key);
        const sub = `select ${inner.columns} ${from}${orderSql(rel.child, childAlias, opts.orders.get(key) ?? [])}` +
          (limit !== undefined ? ` limit ${Number(limit)}` : '');
        cols.push(`coalesce((select json_agg(_e) from (${sub}) _e), '[]'::json) as ${name}`);
      }
      if (item.inner || (opts.filters.has(key) && item.inner)) innerJoins.push(`exists (select 1 ${from})`);
    }
  }
  if (cols.length === 0) throw badQuery('the select list is empty');
  return { columns: cols.join(', '), innerJoins };
}
