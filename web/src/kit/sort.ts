import { useCallback, useState } from 'react';
import { pageLocale } from '../locale/formatLocale';

export type SortDirection = 'asc' | 'desc';
export interface SortState {
  key: string;
  direction: SortDirection;
}

export const SORT_STORAGE_PREFIX = 'vell.sort.';

/** Unsorted column → ascending → descending → unsorted. */
export function nextSort(current: SortState | null, key: string): SortState | null {
  if (!current || current.key !== key) return { key, direction: 'asc' };
  return current.direction === 'asc' ? { key, direction: 'desc' } : null;
}

const collator = new Intl.Collator(pageLocale(), { numeric: true, sensitivity: 'base' });

const isEmpty = (value: unknown) => value === null || value === undefined || value === '';

function compare(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return collator.compare(String(a), String(b));
}

/** Empty values last in either direction; ties and empties keep their input order. */
export function sortRows<Row>(rows: readonly Row[], sort: SortState | null, valueOf: (row: Row, key: string) => unknown): Row[] {
  if (!sort) return [...rows];
  const sign = sort.direction === 'asc' ? 1 : -1;
  const keyed = rows.map((row, index) => ({ row, index, value: valueOf(row, sort.key) }));
  keyed.sort((x, y) => {
    const xEmpty = isEmpty(x.value);
    const yEmpty = isEmpty(y.value);
    if (xEmpty || yEmpty) return xEmpty === yEmpty ? x.index - y.index : xEmpty ? 1 : -1;
    return sign * compare(x.value, y.value) || x.index - y.index;
  });
  return keyed.map((entry) => entry.row);
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The stored sort of a table, when it names an offered column and a direction; else none. */
export function readStoredSort(table: string, allowed: readonly string[]): SortState | null {
  try {
    const text = storage()?.getItem(SORT_STORAGE_PREFIX + table);
    if (!text) return null;
    const stored: unknown = JSON.parse(text);
    const { key, direction } = (stored ?? {}) as Partial<SortState>;
    if (typeof key !== 'string' || !allowed.includes(key)) return null;
    return direction === 'asc' || direction === 'desc' ? { key, direction } : null;
  } catch {
    return null;
  }
}

export function storeSort(table: string, sort: SortState | null): void {
  try {
    const store = storage();
    if (!store) return;
    if (sort) store.setItem(SORT_STORAGE_PREFIX + table, JSON.stringify(sort));
    else store.removeItem(SORT_STORAGE_PREFIX + table);
  } catch {
    // A full or blocked storage only means the sort is not remembered.
  }
}

/** A table's sort, read from the device once and written on every change. */
export function useTableSort(table: string, allowed: readonly string[]) {
  const [sort, setSort] = useState<SortState | null>(() => readStoredSort(table, allowed));
  const toggle = useCallback(
    (key: string) =>
      setSort((current) => {
        const next = nextSort(current, key);
        storeSort(table, next);
        return next;
      }),
    [table],
  );
  return { sort, toggle };
}
