import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { agentNotifierHandlers, personName, type NotifierDeps, type NotifierThread, type NotifierWorld } from './notifications';
import { PAGE_CARD_FRESH_MS, pageOfCard, pageWindowOpener, type PageReply } from './pageWindows';

function world(threads: NotifierThread[], people: Record<string, { first_name?: string; email?: string }> = {}): NotifierWorld {
  return {
    userId: 'me',
    someone: 'Someone',
    agentFirstName: (id) => ({ a1: 'Alex' })[id] ?? null,
    thread: (id) => threads.find((t) => t.id === id) ?? null,
    personOfThread: (id) => people[id] ?? null,
  };
}

function notifier(w: () => NotifierWorld, reply: { body: string | null; kind: string; card: unknown } | null, wanted = true) {
  const notify = vi.fn(async () => {});
  const deps: NotifierDeps = {
    world: w,
    wanted: async () => wanted,
    readReply: async () => reply,
    notify,
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
  return { ...agentNotifierHandlers(deps), notify };
}

const group: NotifierThread = { id: 'g', kind: 'group', title: 'Sales', muted: false };
const direct: NotifierThread = { id: 'd', kind: 'direct', title: null, muted: false };
const done = { status: 'done', reply_message_id: 'm1', agent_id: 'a1', conversation_id: 'g' };

describe('AgentNotifier, finished jobs', () => {
  it('names the agent and the group, and cuts the body to 180 characters', async () => {
    const n = notifier(() => world([group]), { body: 'x'.repeat(200), kind: 'text', card: null });
    await n.onJobUpdate(done, { status: 'running' });
    expect(n.notify).toHaveBeenCalledWith('Alex · Sales', 'x'.repeat(180));
  });

  it('cuts by characters, never inside one', async () => {
    const n = notifier(() => world([direct]), { body: '👍'.repeat(181), kind: 'text', card: null });
    await n.onJobUpdate({ ...done, conversation_id: 'd' }, {});
    expect(n.notify).toHaveBeenCalledWith('Alex', '👍'.repeat(180));
  });

  it('shows a card by its title, and "Vell" for an unknown agent', async () => {
    const n = notifier(() => world([direct]), { body: 'body', kind: 'card', card: { title: 'Invoice ready' } });
    await n.onJobUpdate({ ...done, agent_id: 'gone', conversation_id: 'd' }, {});
    expect(n.notify).toHaveBeenCalledWith('Vell', 'Invoice ready');
  });

  it('notifies a done job once when the old rows carry only the key columns', async () => {
    const n = notifier(() => world([group]), { body: 'hi', kind: 'text', card: null });
    // Row-level security: the old row of every update is {id} alone.
    await Promise.all([n.onJobUpdate(done, { id: 'j1' } as never), n.onJobUpdate(done, { id: 'j1' } as never)]);
    await n.onJobUpdate(done, { id: 'j1' } as never);
    expect(n.notify).toHaveBeenCalledTimes(1);
    await n.onJobUpdate({ ...done, reply_message_id: 'm2' }, { id: 'j1' } as never);
    expect(n.notify).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['already done before', done, { status: 'done' }, [group], true],
    ['not done', { ...done, status: 'error' }, {}, [group], true],
    ['no reply', { ...done, reply_message_id: null }, {}, [group], true],
    ['a muted thread', done, {}, [{ ...group, muted: true }], true],
    ['notifications off', done, {}, [group], false],
  ])('stays quiet for %s', async (_case, job, old, threads, wanted) => {
    const n = notifier(() => world(threads as NotifierThread[]), { body: 'hi', kind: 'text', card: null }, wanted as boolean);
    await n.onJobUpdate(job, old);
    expect(n.notify).not.toHaveBeenCalled();
  });
});

describe('AgentNotifier, messages of people', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const message = { conversation_id: 'd', sender_kind: 'human', sender_id: 'ann', body: 'hello', transcript: null };

  it('notifies a person-to-person message with the person name', async () => {
    const n = notifier(() => world([direct], { d: { first_name: 'Ann' } }), null);
    await n.onMessageInsert(message);
    expect(n.notify).toHaveBeenCalledWith('Ann', 'hello');
  });

  it('waits 1500 ms for a thread not yet known, then looks again', async () => {
    let threads: NotifierThread[] = [];
    const n = notifier(() => world(threads, { d: { email: 'ann@example.com' } }), null);
    const pending = n.onMessageInsert({ ...message, transcript: 'spoken' });
    await vi.advanceTimersByTimeAsync(1499);
    expect(n.notify).not.toHaveBeenCalled();
    threads = [direct];
    await vi.advanceTimersByTimeAsync(1);
    await pending;
    expect(n.notify).toHaveBeenCalledWith('ann', 'spoken');
  });

  it.each([
    ['its own message', { ...message, sender_id: 'me' }],
    ['an agent message', { ...message, sender_kind: 'agent' }],
    ['a group message', { ...message, conversation_id: 'g' }],
  ])('ignores %s', async (_case, row) => {
    const n = notifier(() => world([direct, group], { d: { first_name: 'Ann' } }), null);
    await n.onMessageInsert(row);
    expect(n.notify).not.toHaveBeenCalled();
  });

  it('falls back to "Someone"', () => {
    expect(personName({ first_name: ' ', email: '' }, 'Someone')).toBe('Someone');
    expect(personName({ first_name: 'Ann', last_name: 'Lee' }, 'Someone')).toBe('Ann Lee');
  });
});

describe('PageWindowOpener', () => {
  beforeEach(() => vi.useFakeTimers({ now: new Date('2026-12-21T10:00:00Z') }));
  afterEach(() => vi.useRealTimers());

  function opener(createdMinutesAgo: number, card: unknown = { page: 'https://example.com/report' }) {
    let focused = false;
    const openPage = vi.fn(async () => null);
    const reply: PageReply = {
      id: 'm1',
      kind: 'card',
      card,
      sender_kind: 'agent',
      created_at: new Date(Date.now() - createdMinutesAgo * 60_000).toISOString(),
    };
    const o = pageWindowOpener({ readReply: async () => reply, isAppFocused: async () => focused, openPage, now: Date.now });
    return { o, openPage, focus: () => (focused = true) };
  }
  const job = { status: 'done', reply_message_id: 'm1' };

  it('never opens a card created 11 minutes before', async () => {
    const { o, openPage, focus } = opener(11);
    focus();
    await o.onJobUpdate(job, {});
    await vi.advanceTimersByTimeAsync(60_000);
    expect(openPage).not.toHaveBeenCalled();
  });

  it('opens a 2-minute-old card once the user works in the program, within the 10 minutes', async () => {
    const { o, openPage, focus } = opener(2);
    await o.onJobUpdate(job, {});
    await vi.advanceTimersByTimeAsync(7 * 60_000);
    expect(openPage).not.toHaveBeenCalled();
    focus();
    await vi.advanceTimersByTimeAsync(3000);
    expect(openPage).toHaveBeenCalledWith('https://example.com/report');
  });

  it('gives up once the card is no longer fresh', async () => {
    const { o, openPage, focus } = opener(2);
    await o.onJobUpdate(job, {});
    await vi.advanceTimersByTimeAsync(PAGE_CARD_FRESH_MS);
    focus();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(openPage).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('opens the same reply reported done twice only once', async () => {
    const { o, openPage, focus } = opener(1);
    focus();
    await Promise.all([o.onJobUpdate(job, {}), o.onJobUpdate(job, {})]);
    await o.onJobUpdate(job, {});
    await vi.advanceTimersByTimeAsync(10_000);
    expect(openPage).toHaveBeenCalledTimes(1);
  });

  it('looks at a card that arrives while the timer waits at once', async () => {
    let focused = false;
    const openPage = vi.fn(async (_url: string) => null);
    const reply = (id: string): PageReply => ({
      id,
      kind: 'card',
      card: { page: `https://example.com/${id}` },
      sender_kind: 'agent',
      created_at: new Date(Date.now() - 60_000).toISOString(),
    });
    const o = pageWindowOpener({ readReply: async (id) => reply(id), isAppFocused: async () => focused, openPage, now: Date.now });
    await o.onJobUpdate({ status: 'done', reply_message_id: 'm1' }, {});
    await vi.advanceTimersByTimeAsync(1000);
    focused = true;
    await o.onJobUpdate({ status: 'done', reply_message_id: 'm2' }, {});
    expect(openPage.mock.calls.map(([url]) => url)).toEqual(['https://example.com/m1', 'https://example.com/m2']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(openPage).toHaveBeenCalledTimes(2);
  });

  it('keeps one timer at a time and stops it on leaving', async () => {
    const { o } = opener(1);
    await o.onJobUpdate(job, {});
    await o.onJobUpdate({ ...job, reply_message_id: 'm2' }, {});
    expect(vi.getTimerCount()).toBe(1);
    o.stop();
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    [{ page: 'https://example.com/x' }, 'https://example.com/x'],
    [{ page: { url: 'https://example.com/y' } }, 'https://example.com/y'],
    [{ page: 'http://example.com/x' }, null],
    [{ page: 'javascript:alert(1)' }, null],
    [{ page: 42 }, null],
    [null, null],
  ])('the page of %j is %j', (card, url) => {
    expect(pageOfCard(card)).toBe(url);
  });
});
