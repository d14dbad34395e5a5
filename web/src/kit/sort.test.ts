import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { nextSort, readStoredSort, sortRows, useTableSort, type SortState } from './sort';

describe('nextSort', () => {
  it.each<[SortState | null, string, SortState | null]>([
    [null, 'name', { key: 'name', direction: 'asc' }],
    [{ key: 'name', direction: 'asc' }, 'name', { key: 'name', direction: 'desc' }],
    [{ key: 'name', direction: 'desc' }, 'name', null],
    [{ key: 'name', direction: 'desc' }, 'count', { key: 'count', direction: 'asc' }],
  ])('from %j, clicking %s gives %j', (current, key, next) => {
    expect(nextSort(current, key)).toEqual(next);
  });
});

describe('sortRows', () => {
  const rows = [
    { id: 1, name: 'x 10', n: 3 },
    { id: 2, name: '', n: null },
    { id: 3, name: 'x 2', n: 20 },
    { id: 4, name: null, n: 3 },
    { id: 5, name: 'Éclair', n: undefined },
    { id: 6, name: 'eclair', n: 100 },
  ];
  const value = (row: (typeof rows)[number], key: string) => row[key as 'name' | 'n'];
  const ids = (sort: SortState | null) => sortRows(rows, sort, value).map((row) => row.id);

  it('keeps the order without a sort', () => {
    expect(ids(null)).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('orders digits numerically, ignores case and accents, keeps ties in order, empties last', () => {
    expect(ids({ key: 'name', direction: 'asc' })).toEqual([5, 6, 3, 1, 2, 4]);
  });

  it('reverses the comparison but still puts empties last', () => {
    expect(ids({ key: 'name', direction: 'desc' })).toEqual([1, 3, 5, 6, 2, 4]);
  });

  it('compares two numbers as numbers', () => {
    expect(ids({ key: 'n', direction: 'asc' })).toEqual([1, 4, 3, 6, 2, 5]);
    expect(ids({ key: 'n', direction: 'desc' })).toEqual([6, 3, 1, 4, 2, 5]);
  });
});

describe('the stored sort', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it.each([
    ['{"key":"name","direction":"desc"}', { key: 'name', direction: 'desc' }],
    ['{"key":"secret","direction":"asc"}', null],
    ['{"key":"name","direction":"up"}', null],
    ['{not json', null],
    ['null', null],
  ])('%s reads as %j', (stored, sort) => {
    localStorage.setItem('vell.sort.tags', stored);
    expect(readStoredSort('tags', ['name', 'count'])).toEqual(sort);
  });

  it('is read once, stored on every change and removed with the sort', () => {
    localStorage.setItem('vell.sort.tags', '{"key":"count","direction":"asc"}');
    const { result } = renderHook(() => useTableSort('tags', ['name', 'count']));
    expect(result.current.sort).toEqual({ key: 'count', direction: 'asc' });
    act(() => result.current.toggle('count'));
    expect(localStorage.getItem('vell.sort.tags')).toBe('{"key":"count","direction":"desc"}');
    act(() => result.current.toggle('count'));
    expect(result.current.sort).toBeNull();
    expect(localStorage.getItem('vell.sort.tags')).toBeNull();
  });

  it('ignores a storage that throws on every call', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    const { result } = renderHook(() => useTableSort('tags', ['name']));
    expect(result.current.sort).toBeNull();
    act(() => result.current.toggle('name'));
    expect(result.current.sort).toEqual({ key: 'name', direction: 'asc' });
  });
});
