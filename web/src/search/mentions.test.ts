import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { BackendClient } from '../backend/client';
import type { SearchHit } from './searchRules';
import { useMentions } from './useSearch';

const space = '10000000-0000-4000-8000-000000000001';
const jane = 'https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/contacts/d1000000-0000-4000-8000-000000000001';
const bob = 'https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/contacts/d1000000-0000-4000-8000-000000000002';
const hit = (id: string) => ({ message_id: id, conversation_id: 'c', excerpt: id }) as unknown as SearchHit;

type Answer = { data: unknown; error: unknown } | Error;
/** A client whose `mentions_of` answers from a queue, one answer per call, in order. */
function answering(...answers: Answer[]) {
  const rpc = vi.fn(() => {
    const next = answers.shift();
    if (!next) return new Promise(() => {});
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
  });
  return { client: { rpc } as unknown as BackendClient, rpc };
}
const ok = (...ids: string[]) => ({ data: ids.map(hit), error: null });
const refused = { data: null, error: { code: '42501', message: 'permission denied' } };

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('useMentions', () => {
  it.each<[string, Answer, SearchHit[] | null, boolean]>([
    ['answered rows', ok('m1', 'm2'), [hit('m1'), hit('m2')], false],
    ['answered none', ok(), [], false],
    ['refused', refused, null, true],
    ['no answer at all', new TypeError('Failed to fetch'), null, true],
  ])('%s', async (_, answer, hits, failed) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { client } = answering(answer);
    const { result } = renderHook(() => useMentions(space, jane, client));
    expect(result.current.hits).toBeNull();
    await waitFor(() => expect(result.current.hits !== null || result.current.failed).toBe(true));
    expect(result.current.hits).toEqual(hits);
    expect(result.current.failed).toBe(failed);
  });

  it('retries after a failure, and a failed reread keeps the rows already shown', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { client, rpc } = answering(refused, ok('m1'), refused);
    const { result } = renderHook(() => useMentions(space, jane, client));
    await waitFor(() => expect(result.current.failed).toBe(true));
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.hits).toEqual([hit('m1')]));
    expect(result.current.failed).toBe(false);
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.failed).toBe(true));
    expect(result.current.hits).toEqual([hit('m1')]);
    expect(rpc).toHaveBeenCalledTimes(3);
  });

  it('another object starts empty and ignores the answer asked for the one before', async () => {
    let first!: (answer: Answer) => void;
    const rpc = vi.fn()
      .mockImplementationOnce(() => new Promise((resolve) => (first = resolve)))
      .mockImplementationOnce(() => Promise.resolve(ok('bob')));
    const client = { rpc } as unknown as BackendClient;
    const { result, rerender } = renderHook(({ address }) => useMentions(space, address, client), { initialProps: { address: jane } });
    rerender({ address: bob });
    await waitFor(() => expect(result.current.hits).toEqual([hit('bob')]));
    await act(async () => first(ok('jane')));
    expect(result.current.hits).toEqual([hit('bob')]);
  });

  it('is an empty list, read from nowhere, without a space or a CRM address', () => {
    const { client, rpc } = answering();
    for (const [spaceId, address] of [[null, jane], [space, 'https://example.com/x'], [space, null]] as const) {
      const { result } = renderHook(() => useMentions(spaceId, address, client));
      expect(result.current).toMatchObject({ hits: [], failed: false });
    }
    expect(rpc).not.toHaveBeenCalled();
  });
});
