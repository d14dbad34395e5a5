import { describe, expect, it } from 'vitest';
import type { BackendClient } from '../backend/client';
import { CARDS_PAGE, type CardRow } from './cardRules';
import { TagCardsState } from './TagCardsState';

// `tag_cards` as the state sees it: each call waits until the test answers it.
function cardsBackend() {
  const calls: { params: Record<string, unknown>; answer(result: { data?: unknown; error?: unknown }): void }[] = [];
  const client = {
    rpc: (_name: string, params: Record<string, unknown>) => new Promise((resolve) => {
      calls.push({ params, answer: ({ data = null, error = null }) => resolve({ data, error }) });
    }),
  } as unknown as BackendClient;
  return { client, calls };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const row = (i: number): CardRow => ({
  key: `tamo/contact/${String(i).padStart(3, '0')}`, url: `https://app.tamo.test/${i}`, message_count: 1,
  last_cited_at: new Date(Date.UTC(2026, 0, 1, 0, 0, 100 - i)).toISOString(), last_conversation_id: 't', last_message_id: `m${i}`,
});

describe('the cards of a tag set', () => {
  it('reads one page at a time from the cursor of a full page', async () => {
    const { client, calls } = cardsBackend();
    const state = new TagCardsState('space', ['a', 'b'], client);
    void state.start();
    void state.loadOlder();
    expect(calls).toHaveLength(1);
    expect(calls[0].params).toEqual({ p_family_id: 'space', p_tag_ids: ['a', 'b'], p_before: null, p_before_key: null, p_limit: CARDS_PAGE });
    calls[0].answer({ data: Array.from({ length: CARDS_PAGE }, (_, i) => row(i)) });
    await settle();
    expect([state.get().cards?.length, state.get().more]).toEqual([50, true]);
    void state.loadOlder();
    expect(calls[1].params).toMatchObject({ p_before: row(49).last_cited_at, p_before_key: row(49).key });
    calls[1].answer({ data: [row(49), row(50)] });
    await settle();
    expect([state.get().cards?.length, state.get().more]).toEqual([51, false]);
  });

  it.each([
    // answer of the first read → cards, available, failed
    ['a refusal', { error: { code: '42501', message: 'no' } }, null, true, true],
    ['no answer', { error: { name: 'TypeError', message: 'Failed to fetch' } }, null, true, true],
    ['a back end without cards', { error: { code: 'PGRST202', message: 'missing' } }, [], false, false],
    ['no card', { data: [] }, [], true, false],
  ])('%s', async (_, answer, cards, available, failed) => {
    const { client, calls } = cardsBackend();
    const state = new TagCardsState('space', ['a'], client);
    void state.start();
    calls[0].answer(answer);
    await settle();
    expect([state.get().cards, state.get().available, state.get().failed, state.get().loading]).toEqual([cards, available, failed, false]);
  });

  it('reads the first page again after it failed, and keeps what it showed when a later page fails', async () => {
    const { client, calls } = cardsBackend();
    const state = new TagCardsState('space', ['a'], client);
    void state.start();
    calls[0].answer({ error: { code: 'XX000', message: 'boom' } });
    await settle();
    void state.loadOlder();
    expect(calls[1].params.p_before).toBeNull();
    calls[1].answer({ data: Array.from({ length: CARDS_PAGE }, (_, i) => row(i)) });
    await settle();
    void state.loadOlder();
    calls[2].answer({ error: { code: 'XX000', message: 'boom' } });
    await settle();
    expect([state.get().cards?.length, state.get().failed, state.get().more]).toEqual([50, true, true]);
  });

  it('drops the answer once its tag set is no longer shown, and asks nothing without tags', async () => {
    const { client, calls } = cardsBackend();
    const state = new TagCardsState('space', ['a'], client);
    void state.start();
    state.close();
    calls[0].answer({ data: [row(1)] });
    await settle();
    expect(state.get().cards).toBeNull();
    const none = new TagCardsState('space', [], client);
    void none.start();
    expect([calls.length, none.get().cards]).toEqual([1, []]);
  });
});
