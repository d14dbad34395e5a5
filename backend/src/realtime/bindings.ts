// The postgres_changes bindings a channel joins with: checked against the captured tables
// when joining, then matched against each change.
import type { Tables } from './catalog.ts';

export type ChangeType = 'INSERT' | 'UPDATE' | 'DELETE';
const events = new Set(['*', 'INSERT', 'UPDATE', 'DELETE']);

export interface Binding {
  id: number;
  event: string; // as the client sent it, echoed back unchanged
  schema: string;
  table: string;
  filter?: string;
  match?: { column: string; value: string };
}

export interface Change {
  id: number;
  table: string;
  type: ChangeType;
  record: Record<string, unknown> | null;
  old: Record<string, unknown> | null;
  readers: string[] | null; // deletions: who could read the row just before it went
  commitTimestamp: string;
}

let nextId = 1000;

// Only `column=eq.value` filters exist in this back end; anything else is refused at join
// time, so a subscriber never silently receives more than it asked for.
export function parseBindings(raw: unknown, tables: Tables): Binding[] | string {
  if (raw === undefined || raw === null) return [];
  if (!Array.isArray(raw)) return 'postgres_changes must be a list';
  const out: Binding[] = [];
  for (const item of raw) {
    if (typeof item !== 'object' || item === null) return 'a postgres_changes binding must be an object';
    const b = item as Record<string, unknown>;
    const event = typeof b.event === 'string' ? b.event : '';
    if (!events.has(event.toUpperCase())) return `unknown event: ${event}`;
    if (b.schema !== 'public') return `unknown schema: ${String(b.schema)}`;
    const table = typeof b.table === 'string' ? b.table : '';
    const columns = tables.get(table);
    if (!columns) return `table is not offered for changes: ${table}`;
    const binding: Binding = { id: nextId++, event, schema: 'public', table };
    if (b.filter !== undefined && b.filter !== null && b.filter !== '') {
      if (typeof b.filter !== 'string') return 'a filter must be a text';
      const m = /^([A-Za-z_][A-Za-z0-9_]*)=eq\.(.*)$/s.exec(b.filter);
      if (!m) return `unsupported filter: ${b.filter}`;
      if (!columns.some((c) => c.name === m[1])) return `unknown column in filter: ${m[1]}`;
      binding.filter = b.filter;
      binding.match = { column: m[1], value: m[2] };
    }
    out.push(binding);
  }
  return out;
}

const asText = (v: unknown) => (v === null || v === undefined ? null : typeof v === 'object' ? JSON.stringify(v) : String(v));

// Deletes are matched on the whole old row (kept privately); the subscriber sees only keys.
export const takesDeletes = (b: Binding) => b.event === '*' || b.event.toUpperCase() === 'DELETE';

export function bindingMatches(b: Binding, c: Change): boolean {
  if (b.table !== c.table) return false;
  if (b.event !== '*' && b.event.toUpperCase() !== c.type) return false;
  if (!b.match) return true;
  const row = c.type === 'DELETE' ? c.old : c.record;
  return asText(row?.[b.match.column]) === b.match.value;
}
