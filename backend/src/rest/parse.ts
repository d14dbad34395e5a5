// Reading PostgREST's query language: select lists with embeds, filters, logic trees and
// orders. Values stay values: they become parameters, never SQL text.
import { badQuery } from './errors.ts';

export interface SelectField { kind: 'column'; name: string; alias?: string }
export interface SelectEmbed { kind: 'embed'; relation: string; alias?: string; hint?: string; inner: boolean; fields: SelectItem[] }
export type SelectItem = SelectField | SelectEmbed | { kind: 'star' };

export type Operator = 'eq' | 'neq' | 'gt' | 'gte' | 'lt' | 'lte' | 'like' | 'ilike' | 'match' | 'imatch'
  | 'is' | 'in' | 'cs' | 'cd' | 'ov';
const operators: ReadonlySet<string> = new Set(['eq', 'neq', 'gt', 'gte', 'lt', 'lte', 'like', 'ilike', 'match', 'imatch', 'is', 'in', 'cs', 'cd', 'ov']);

export interface Condition { kind: 'cond'; column: string; op: Operator; negated: boolean; value: string | string[] }
export interface Logic { kind: 'logic'; op: 'and' | 'or'; negated: boolean; items: Filter[] }
export type Filter = Condition | Logic;
export interface Order { column: string; desc: boolean; nulls?: 'first' | 'last' }

// Splits on a separator at the top level, outside parentheses and double quotes.
export function splitTop(text: string, sep = ','): string[] {
  const out: string[] = [];
  let depth = 0, quoted = false, cur = '';
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '\\' && i + 1 < text.length) { cur += ch + text[++i]; continue; }
      if (ch === '"') quoted = false;
      cur += ch;
      continue;
    }
    // A quote opens a quoted value only where a value starts; elsewhere it is a character.
    if (ch === '"' && (cur === '' || '.(,'.includes(cur[cur.length - 1]))) quoted = true;
    else if (ch === '(') depth++;
    else if (ch === ')') depth--;
    if (ch === sep && depth === 0) { out.push(cur); cur = ''; continue; }
    cur += ch;
  }
  if (depth !== 0 || quoted) throw badQuery(`"failed to parse" ${text}`, 'unbalanced parentheses or quotes');
  out.push(cur);
  return out;
}

const unquote = (s: string) => (s.length >= 2 && s.startsWith('"') && s.endsWith('"') ? s.slice(1, -1).replace(/\\(.)/g, '$1') : s);

export function parseSelect(text: string | null): SelectItem[] {
  if (text === null || text.trim() === '') return [{ kind: 'star' }];
  return splitTop(text.replace(/\s+/g, '')).filter((p) => p !== '').map(parseSelectItem);
}

function parseSelectItem(part: string): SelectItem {
  const open = part.indexOf('(');
  if (open >= 0 && part.endsWith(')')) {
    let head = part.slice(0, open);
    const inside = part.slice(open + 1, -1);
    let alias: string | undefined;
    const colon = head.indexOf(':');
    if (colon >= 0) { alias = head.slice(0, colon); head = head.slice(colon + 1); }
    const [relation, ...hints] = head.split('!');
    const inner = hints.includes('inner');
    const hint = hints.find((h) => h !== 'inner' && h !== 'left');
    return { kind: 'embed', relation, alias, hint, inner, fields: parseSelect(inside) };
  }
  if (part === '*') return { kind: 'star' };
  const colon = part.indexOf(':');
  if (colon >= 0 && part[colon + 1] !== ':') return { kind: 'column', alias: part.slice(0, colon), name: unquote(part.slice(colon + 1)) };
  if (part.includes('::')) throw badQuery(`casts are not offered: ${part}`);
  return { kind: 'column', name: unquote(part) };
}

// "op.value" or "not.op.value".
export function parseCondition(column: string, text: string): Condition {
  let negated = false;
  let rest = text;
  if (rest.startsWith('not.')) { negated = true; rest = rest.slice(4); }
  const dot = rest.indexOf('.');
  const op = dot < 0 ? rest : rest.slice(0, dot);
  if (!operators.has(op)) throw badQuery(`"failed to parse filter (${text})"`, `unknown operator ${op}`);
  const raw = dot < 0 ? '' : rest.slice(dot + 1);
  if (op === 'in') {
    if (!raw.startsWith('(') || !raw.endsWith(')')) throw badQuery(`"failed to parse filter (${text})"`, 'in needs a list in parentheses');
    const inner = raw.slice(1, -1);
    return { kind: 'cond', column, op, negated, value: inner === '' ? [] : splitTop(inner).map(unquote) };
  }
  return { kind: 'cond', column, op: op as Operator, negated, value: raw };
}

// "(a.eq.1,and(b.lt.2,c.is.null))" as the value of `or` / `and`.
export function parseLogic(op: 'and' | 'or', negated: boolean, text: string, depth = 0): Logic {
  if (!text.startsWith('(') || !text.endsWith(')')) throw badQuery(`"failed to parse logic tree (${text})"`);
  if (depth > 8) throw badQuery('logic trees nest at most eight levels deep');
  const items = splitTop(text.slice(1, -1)).map((part): Filter => {
    const m = /^(not\.)?(and|or)\((.*)\)$/s.exec(part);
    if (m) return parseLogic(m[2] as 'and' | 'or', !!m[1], `(${m[3]})`, depth + 1);
    const dot = part.indexOf('.');
    if (dot < 0) throw badQuery(`"failed to parse logic tree (${text})"`);
    return { ...parseCondition(part.slice(0, dot), unquoteValue(part.slice(dot + 1))) };
  });
  return { kind: 'logic', op, negated, items };
}

// Inside logic trees a value may be double-quoted to hold reserved characters.
function unquoteValue(opAndValue: string): string {
  const m = /^((?:not\.)?[a-z]+\.)(.*)$/s.exec(opAndValue);
  if (!m) return opAndValue;
  const [, head, value] = m;
  return head + (head.endsWith('in.') ? value : unquote(value));
}

export function parseOrder(text: string): Order[] {
  return splitTop(text).filter(Boolean).map((part) => {
    const bits = part.split('.');
    const order: Order = { column: unquote(bits[0]), desc: false };
    for (const b of bits.slice(1)) {
      if (b === 'desc') order.desc = true;
      else if (b === 'asc') order.desc = false;
      else if (b === 'nullslast') order.nulls = 'last';
      else if (b === 'nullsfirst') order.nulls = 'first';
      else throw badQuery(`"failed to parse order (${text})"`, `unexpected ${b}`);
    }
    return order;
  });
}

export function parseColumnsParam(text: string): string[] {
  return splitTop(text).map((s) => unquote(s.trim())).filter(Boolean);
}
