import { describe, expect, it } from 'vitest';
import { readTagRows, TAG_ROW_BASE } from './tagRows';

const BASE = TAG_ROW_BASE.split(', ');

/** A `tags` table of these columns: asking for any other one is answered as the back end does. */
function table(columns: readonly string[], refusal: unknown = null) {
  const asked: string[][] = [];
  const read = async (list: string) => {
    const wanted = list.split(', ');
    asked.push(wanted);
    if (refusal) return { data: null, error: refusal };
    const lacking = wanted.find((c) => !columns.includes(c));
    if (lacking) return { data: null, error: { code: '42703', message: `column tags.${lacking} does not exist` } };
    return { data: [Object.fromEntries(wanted.map((c) => [c, c === 'pinned' ? true : c]))], error: null };
  };
  return { read, asked };
}

describe('reading tag rows on back ends of every age', () => {
  it.each<[string, string[], string[], number]>([
    ['every column', [...BASE, 'pinned', 'hidden', 'kind'], ['pinned', 'hidden', 'kind'], 1],
    ['no kind', [...BASE, 'pinned', 'hidden'], ['pinned', 'hidden'], 2],
    ['no pinned nor hidden', [...BASE, 'kind'], ['kind'], 3],
    ['pinned without hidden', [...BASE, 'pinned', 'kind'], ['kind'], 3],
    ['none of them', BASE, [], 4],
  ])('%s', async (_, columns, extra, reads) => {
    const back = table(columns);
    const answer = await readTagRows('kind', back.read);
    expect(answer.error).toBeNull();
    expect(Object.keys((answer.data as object[])[0]).sort()).toEqual([...BASE, ...extra].sort());
    expect(back.asked).toHaveLength(reads);
  });

  it.each([
    ['a refusal', { code: '42501', message: 'permission denied' }],
    ['a failing server', { message: 'unavailable' }],
    ['no answer', { code: '', message: 'TypeError: Failed to fetch' }],
  ])('passes %s on after one read, never as rows', async (_, refusal) => {
    const back = table(BASE, refusal);
    const answer = await readTagRows('confidentiality', back.read);
    expect(answer).toEqual({ data: null, error: refusal });
    expect(back.asked).toHaveLength(1);
  });

  it('answers the last missing-feature error when even the base columns are lacking', async () => {
    const back = table(['id']);
    const answer = await readTagRows('kind', back.read);
    expect((answer.error as { code: string }).code).toBe('42703');
    expect(back.asked.at(-1)).toEqual(BASE);
  });
});
