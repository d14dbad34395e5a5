// The data API under /rest/v1: tables of schema `public` and its procedures, as PostgREST
// answers them, each request in one transaction as the caller's role.
import type { IncomingMessage, ServerResponse } from 'node:http';
import pg from 'pg';
import { queryAs, runAs, type Db } from '../db.ts';
import { callerOf, HttpError, readJson, send, type Caller, type Context } from '../http.ts';
import type { Module } from '../module.ts';
import { columnOf, filterSql, ident, orderSql, Params, patternLimits, shapeSql, tableOf, tableRef, type EmbedOptions } from './build.ts';
import { badQuery, fromDatabase, isDatabaseError, noPayloadColumn, rest } from './errors.ts';
import { parseColumnsParam, parseCondition, parseLogic, parseOrder, parseSelect, type Filter, type Order } from './parse.ts';
import { loadSchema, type Procedure, type Returns, type Schema, type Table } from './schema.ts';

let schema: Schema | undefined;
let listener: pg.Client | undefined;

const reserved = new Set(['select', 'order', 'limit', 'offset', 'columns', 'on_conflict', 'apikey']);

interface Query {
  select: ReturnType<typeof parseSelect>;
  filters: Filter[];
  orders: Order[];
  embeds: EmbedOptions;
  limit?: number;
  offset?: number;
}

function integer(name: string, text: string): number {
  if (!/^\d+$/.test(text)) throw badQuery(`"failed to parse ${name} (${text})"`);
  return Number(text);
}

function readQuery(url: URL, req: IncomingMessage): Query {
  const q: Query = { select: parseSelect(url.searchParams.get('select')), filters: [], orders: [],
    embeds: { filters: new Map(), orders: new Map(), limits: new Map() } };
  const addEmbed = <T>(map: Map<string, T[]>, key: string, v: T) => map.set(key, [...(map.get(key) ?? []), v]);
  for (const [key, value] of url.searchParams) {
    if (reserved.has(key)) continue;
    const dot = key.lastIndexOf('.');
    const path = dot >= 0 ? key.slice(0, dot) : '';
    const last = dot >= 0 ? key.slice(dot + 1) : key;
    if (last === 'order' && path) { q.embeds.orders.set(path, parseOrder(value)); continue; }
    if (last === 'limit' && path) { q.embeds.limits.set(path, integer('limit', value)); continue; }
    let filter: Filter;
    const logic = /^(not\.)?(and|or)$/.exec(last);
    if (logic) filter = parseLogic(logic[2] as 'and' | 'or', !!logic[1], value);
    else filter = parseCondition(last, value);
    if (path) addEmbed(q.embeds.filters, path, filter);
    else q.filters.push(filter);
  }
  const order = url.searchParams.get('order');
  if (order) q.orders = parseOrder(order);
  const limit = url.searchParams.get('limit');
  if (limit !== null) q.limit = integer('limit', limit);
  const offset = url.searchParams.get('offset');
  if (offset !== null) q.offset = integer('offset', offset);
  const range = /^(\d+)-(\d*)$/.exec(String(req.headers.range ?? ''));
  if (range && req.method === 'GET') {
    q.offset = Number(range[1]);
    if (range[2] !== '') q.limit = Number(range[2]) - q.offset + 1;
  }
  return q;
}

function prefer(req: IncomingMessage): Map<string, string> {
  const out = new Map<string, string>();
  for (const part of String(req.headers.prefer ?? '').split(',')) {
    const [k, v] = part.trim().split('=');
    if (k) out.set(k, v ?? '');
  }
  return out;
}

const wantsObject = (req: IncomingMessage) => String(req.headers.accept ?? '').includes('application/vnd.pgrst.object+json');

function checkProfile(req: IncomingMessage): void {
  const profile = (req.headers['accept-profile'] ?? req.headers['content-profile']) as string | undefined;
  if (profile !== undefined && profile !== 'public') {
    throw rest(406, 'PGRST106', 'The schema must be one of the following: public', null, null);
  }
}

// An answer of rows: a JSON array, or one object when the client asked for exactly one.
function answerRows(req: IncomingMessage, body: string, count: number): string {
  if (!wantsObject(req)) return body;
  if (count !== 1) {
    throw rest(406, 'PGRST116', 'JSON object requested, multiple (or no) rows returned',
      `The result contains ${count} rows`, null);
  }
  return JSON.stringify((JSON.parse(body) as unknown[])[0]);
}

const contentRange = (offset: number, count: number, total?: number) =>
  `${count === 0 ? '*' : `${offset}-${offset + count - 1}`}/${total ?? '*'}`;

// The read of a table's rows as one statement answering their JSON and their number.
function rowsQuery(t: Table, q: Query) {
  const p = new Params();
  const shape = shapeSql(schema!, t, 't0', q.select, q.embeds, p);
  const conds = [...q.filters.map((f) => filterSql(t, 't0', f, p)), ...shape.innerJoins];
  const where = conds.length ? ` where ${conds.join(' and ')}` : '';
  let sql = `select ${shape.columns} from ${tableRef(t)} t0${where}${orderSql(t, 't0', q.orders)}`;
  if (q.limit !== undefined) sql += ` limit ${q.limit}`;
  if (q.offset !== undefined) sql += ` offset ${q.offset}`;
  return { sql: `select coalesce(json_agg(_r), '[]'::json)::text as body, count(*)::int as n from (${sql}) _r`, where, values: p.values };
}

async function readRows(db: Db, t: Table, q: Query, wantCount: boolean) {
  const read = rowsQuery(t, q);
  const r = await db.query(read.sql, read.values);
  let total: number | undefined;
  if (wantCount) {
    const c = await db.query(`select count(*)::int as n from ${tableRef(t)} t0${read.where}`, read.values);
    total = c.rows[0].n;
  }
  return { body: r.rows[0].body as string, count: r.rows[0].n as number, total };
}

const wantsCount = (req: IncomingMessage) => String(req.headers.prefer ?? '').includes('count=exact');

function rowsAnswer(req: IncomingMessage, q: Query, r: { body: string; count: number; total?: number }): Answer {
  return { status: 200, body: req.method === 'HEAD' ? null : answerRows(req, r.body, r.count),
    headers: { 'Content-Range': contentRange(q.offset ?? 0, r.count, r.total) } };
}

function payloadRows(t: Table, body: unknown, columnsParam: string | null): { rows: Record<string, unknown>[]; columns: string[] } {
  const rows = Array.isArray(body) ? body : [body];
  if (rows.some((r) => typeof r !== 'object' || r === null || Array.isArray(r))) {
    throw rest(400, 'PGRST102', 'All object keys must match', 'the body must be an object or an array of objects');
  }
  const columns = columnsParam !== null ? parseColumnsParam(columnsParam)
    : [...new Set(rows.flatMap((r) => Object.keys(r as object)))];
  for (const c of columns) if (!t.columns.some((x) => x.name === c)) throw noPayloadColumn(t.name, c);
  return { rows: rows as Record<string, unknown>[], columns };
}

// Mutations with `return=representation` answer their rows through the select list.
async function represent(db: Db, t: Table, q: Query, cte: string, p: Params) {
  const shape = shapeSql(schema!, t, 't0', q.select, q.embeds, p);
  const r = await db.query(
    `with _w as (${cte}) select coalesce(json_agg(_r), '[]'::json)::text as body, count(*)::int as n from (select ${shape.columns} from _w t0) _r`,
    p.values);
  return { body: r.rows[0].body as string, count: r.rows[0].n as number };
}

async function insert(db: Db, req: IncomingMessage, url: URL, t: Table, q: Query, body: unknown) {
  const { sql, p } = insertStatement(req, url, t, body);
  return mutate(db, req, t, q, sql, p, 201, prefer(req));
}

// An insert that answers no rows is one statement, sent with its transaction in one round trip.
const plainInsert = (req: IncomingMessage) => prefer(req).get('return') !== 'representation' && !wantsObject(req);

function insertStatement(req: IncomingMessage, url: URL, t: Table, body: unknown): { sql: string; p: Params } {
  const prefs = prefer(req);
  const { rows, columns } = payloadRows(t, body, url.searchParams.get('columns'));
  const p = new Params();
  const cols = columns.map(ident).join(', ');
  let sql = columns.length
    ? `insert into ${tableRef(t)} (${cols}) select ${cols} from json_populate_recordset(null::${tableRef(t)}, ${p.add(JSON.stringify(rows))}::json)`
    : `insert into ${tableRef(t)} default values`;
  const resolution = prefs.get('resolution');
  const onConflict = url.searchParams.get('on_conflict');
  if (resolution === 'merge-duplicates' || resolution === 'ignore-duplicates' || onConflict) {
    const target = onConflict ? parseColumnsParam(onConflict) : t.primaryKey;
    if (target.length === 0) throw badQuery('an upsert needs on_conflict or a primary key');
    const targetSql = target.map((c) => columnOf(t, c)).join(', ');
    const update = columns.filter((c) => !target.includes(c));
    if (resolution === 'ignore-duplicates' || update.length === 0) sql += ` on conflict (${targetSql}) do nothing`;
    else sql += ` on conflict (${targetSql}) do update set ${update.map((c) => `${ident(c)} = excluded.${ident(c)}`).join(', ')}`;
  }
  return { sql, p };
}

function mutatedHeaders(prefs: Map<string, string>, rowCount: number | null): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Range': `*/${rowCount ?? 0}` };
  if (prefs.has('resolution')) headers['Preference-Applied'] = `resolution=${prefs.get('resolution')}`;
  return headers;
}

async function update(db: Db, req: IncomingMessage, t: Table, q: Query, body: unknown) {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw rest(400, 'PGRST102', 'the body of an update must be one object');
  const { columns } = payloadRows(t, body, null);
  const p = new Params();
  if (columns.length === 0) return { status: 204, body: null, headers: { 'Content-Range': '*/*' } };
  const set = columns.map((c) => `${ident(c)} = _v.${ident(c)}`).join(', ');
  const conds = q.filters.map((f) => filterSql(t, 't0', f, p));
  const where = conds.length ? ` where ${conds.join(' and ')}` : '';
  const sql = `update ${tableRef(t)} t0 set ${set} from (select * from json_populate_record(null::${tableRef(t)}, ${p.add(JSON.stringify(body))}::json)) _v${where}`;
  return mutate(db, req, t, q, sql, p, 200, prefer(req));
}

async function remove(db: Db, req: IncomingMessage, t: Table, q: Query) {
  const p = new Params();
  const conds = q.filters.map((f) => filterSql(t, 't0', f, p));
  const where = conds.length ? ` where ${conds.join(' and ')}` : '';
  return mutate(db, req, t, q, `delete from ${tableRef(t)} t0${where}`, p, 200, prefer(req));
}

async function mutate(db: Db, req: IncomingMessage, t: Table, q: Query, sql: string, p: Params, okStatus: number,
                      prefs: Map<string, string>) {
  const headers: Record<string, string> = {};
  if (prefs.has('resolution')) headers['Preference-Applied'] = `resolution=${prefs.get('resolution')}`;
  if (prefs.get('return') === 'representation') {
    const r = await represent(db, t, q, `${sql} returning ${okStatus === 201 ? '*' : 't0.*'}`, p);
    return { status: okStatus, body: answerRows(req, r.body, r.count), headers: { ...headers, 'Content-Range': contentRange(0, r.count) } };
  }
  const r = await db.query(sql, p.values);
  if (wantsObject(req) && r.rowCount !== 1) answerRows(req, '[]', r.rowCount ?? 0);
  return { status: okStatus === 201 ? 201 : 204, body: null, headers: mutatedHeaders(prefs, r.rowCount) };
}

// Procedures are found by name and by the names of the arguments given.
function procedureFor(name: string, args: Record<string, unknown>): Procedure {
  const given = Object.keys(args);
  const found = (schema!.procedures.get(name) ?? []).find((proc) => {
    const names = proc.args.map((a) => a.name);
    return given.every((g) => names.includes(g)) && names.slice(0, proc.required).every((n) => given.includes(n));
  });
  if (!found) {
    const list = [...given].sort().join(', ');
    throw rest(404, 'PGRST202', `Could not find the function public.${name}${given.length ? `(${list})` : ' without parameters'} in the schema cache`,
      `Searched for the function public.${name}${given.length ? ` with parameters ${list}` : ' without parameters'} or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.`,
      null);
  }
  return found;
}

function argValue(type: string, value: unknown): unknown {
  if (value === null || value === undefined) return null;
  if (type === 'json' || type === 'jsonb') return JSON.stringify(value);
  if (type.endsWith('[]') && Array.isArray(value)) return value.map((v) => (typeof v === 'object' && v !== null ? JSON.stringify(v) : v));
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

// A procedure's call as one statement, and how its one answer row becomes the response.
function callStatement(req: IncomingMessage, name: string, args: Record<string, unknown>) {
  const proc = procedureFor(name, args);
  const p = new Params();
  const list = Object.entries(args).map(([k, v]) => {
    const arg = proc.args.find((a) => a.name === k)!;
    return `${ident(k)} := ${p.add(argValue(arg.type, v))}::${arg.type}`;
  }).join(', ');
  const fn = `"public".${ident(proc.name)}(${list})`;
  type Row = { body: string | null; n?: number } | undefined;
  type Shape = { sql: string; answer(row: Row): Answer };
  const one = (sql: string): Shape => ({ sql, answer: (r) => ({ status: 200, body: r?.body ?? 'null', headers: {} }) });
  const set: Shape = {
    sql: `select coalesce(json_agg(_r), '[]'::json)::text as body, count(*)::int as n from ${fn} _r`,
    answer: (r) => ({ status: 200, body: answerRows(req, r!.body!, r!.n!), headers: {} }),
  };
  const shapes: Record<Returns, Shape> = {
    void: { sql: `select ${fn}`, answer: () => ({ status: 204, body: null, headers: {} }) },
    scalar: one(`select to_json(${fn})::text as body`),
    row: one(`select to_json(_r)::text as body from ${fn} _r`),
    'setof-scalar': set,
    'setof-row': set,
  };
  const shape = shapes[proc.returns];
  return { sql: shape.sql, values: p.values, answer: shape.answer };
}

// The arguments of a procedure: the query's parameters for GET, the body's object for POST.
function callArgs(method: string, url: URL, body: unknown): Record<string, unknown> {
  if (method === 'GET' || method === 'HEAD') return Object.fromEntries(url.searchParams);
  if (method !== 'POST') throw rest(405, 'PGRST101', 'Only GET and POST call a procedure');
  if (body !== undefined && (typeof body !== 'object' || body === null || Array.isArray(body))) {
    throw rest(400, 'PGRST102', 'the arguments of a procedure are one JSON object');
  }
  return (body ?? {}) as Record<string, unknown>;
}

type Answer = { status: number; body: string | null; headers: Record<string, string> };

async function answer(req: IncomingMessage, url: URL, caller: Caller, path: string): Promise<Answer> {
  checkProfile(req);
  const method = req.method ?? 'GET';
  const body = method === 'GET' || method === 'HEAD' || method === 'DELETE' ? undefined : await readJson(req);
  // A plain read is one statement, sent with its transaction in one round trip.
  if ((method === 'GET' || method === 'HEAD') && !path.startsWith('rpc/') && !wantsCount(req)) {
    const t = tableOf(schema!, path);
    const q = readQuery(url, req);
    const read = rowsQuery(t, q);
    const r = await queryAs<{ body: string; n: number }>(ctxPool!, caller.role, caller.claims, read.sql, read.values);
    return rowsAnswer(req, q, { body: r.rows[0].body, count: r.rows[0].n });
  }
  if (method === 'POST' && !path.startsWith('rpc/') && plainInsert(req)) {
    const t = tableOf(schema!, path);
    readQuery(url, req);
    const { sql, p } = insertStatement(req, url, t, body);
    const r = await queryAs(ctxPool!, caller.role, caller.claims, sql, p.values);
    return { status: 201, body: null, headers: mutatedHeaders(prefer(req), r.rowCount) };
  }
  // A procedure's call is one statement too.
  if (path.startsWith('rpc/')) {
    const call = callStatement(req, path.slice(4), callArgs(method, url, body));
    const r = await queryAs<{ body: string | null; n?: number }>(ctxPool!, caller.role, caller.claims, call.sql, call.values);
    return call.answer(r.rows[0]);
  }
  return runAs(ctxPool!, caller.role, caller.claims, async (db) => {
    const t = tableOf(schema!, path);
    const q = readQuery(url, req);
    switch (method) {
      case 'GET':
      case 'HEAD': {
        return rowsAnswer(req, q, await readRows(db, t, q, wantsCount(req)));
      }
      case 'POST': return insert(db, req, url, t, q, body);
      case 'PATCH': return update(db, req, t, q, body);
      case 'DELETE': return remove(db, req, t, q);
      default: throw rest(405, 'PGRST101', `${method} is not offered on tables`);
    }
  });
}

let ctxPool: pg.Pool | undefined;

function decodedPath(raw: string): string {
  try {
    return decodeURIComponent(raw);
  } catch {
    throw badQuery('the path is not valid percent-encoding', raw.slice(0, 200));
  }
}

const restModule: Module = {
  prefix: '/rest/v1',
  async start(ctx: Context) {
    ctxPool = ctx.pool;
    patternLimits.maxLength = ctx.config.rest_pattern_max_length;
    patternLimits.maxWildcards = ctx.config.rest_pattern_max_wildcards;
    schema = await loadSchema(ctx.pool);
    // A migration announces itself; the schema cache then reloads.
    listener = new pg.Client({ host: ctx.config.db_host, port: ctx.config.db_port, database: ctx.config.db_name,
      user: 'authenticator', password: ctx.config.secrets.db_authenticator_password });
    await listener.connect();
    listener.on('notification', () => {
      loadSchema(ctx.pool).then((s) => { schema = s; }, (err) => console.error('schema reload:', err.message));
    });
    listener.on('error', (err) => console.error('schema listener:', err.message));
    await listener.query('listen vell_schema');
  },
  async stop() {
    await listener?.end().catch(() => {});
  },
  async handle(req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context) {
    const path = decodedPath(url.pathname.slice('/rest/v1'.length).replace(/^\/+/, ''));
    const caller = callerOf(ctx, req, url);
    if (path === '') return send(res, 200, JSON.stringify({ swagger: '2.0', info: { title: 'vell', version: '1' } }));
    try {
      const a = await answer(req, url, caller, path);
      send(res, a.status, a.body, a.headers);
    } catch (err) {
      if (err instanceof HttpError) throw err;
      if (isDatabaseError(err)) throw fromDatabase(err, caller.role === 'anon');
      throw err;
    }
  },
};

export default restModule;
