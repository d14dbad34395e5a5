// The tags manager's rows: found by folded words, filtered by kind, ordered by standing and use,
// then by the column sort the user chose.
import type { Tag } from '../backend/records';
import { sortRows, type SortState } from '../kit/sort';
import { tagName } from './tagItems';

/** "none": every kind; "unsorted": tags without a kind; else one kind. */
export type KindFilter = 'none' | 'unsorted' | string;

export const SORT_TABLE = 'tags';
export const SORT_COLUMNS = ['name', 'kind', 'count', 'last'] as const;

const fold = (text: string) => text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

export function searchWords(text: string): string[] {
  return fold(text).split(/\s+/).filter(Boolean);
}

function matches(row: Tag, words: readonly string[], kind: KindFilter): boolean {
  const haystack = fold(`${row.renamed_name ?? ''} ${row.name} ${row.slug}`);
  if (!words.every((w) => haystack.includes(w))) return false;
  if (kind === 'none') return true;
  if (kind === 'unsorted') return !row.kind;
  return row.kind === kind;
}

const standing = (row: Tag) => (row.hidden ? 2 : row.pinned ? 0 : 1);
const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

function sortValue(row: Tag, key: string): unknown {
  if (key === 'name') return tagName(row);
  if (key === 'kind') return row.kind ?? null;
  if (key === 'count') return row.message_count ?? null;
  if (key === 'last') return row.last_message_at ? Date.parse(row.last_message_at) : null;
  return null;
}

/** The rows shown, in the order shown. A sort by kind counts only while the rows carry kinds. */
export function managerRows(rows: readonly Tag[], search: string, kind: KindFilter, sort: SortState | null, withKinds: boolean): Tag[] {
  const words = searchWords(search);
  const found = rows.filter((row) => matches(row, words, withKinds ? kind : 'none'));
  found.sort((a, b) => standing(a) - standing(b) || (b.message_count ?? 0) - (a.message_count ?? 0) || collator.compare(tagName(a), tagName(b)));
  const applied = sort && (sort.key !== 'kind' || withKinds) ? sort : null;
  return sortRows(found, applied, sortValue);
}
