import { describe, expect, it } from 'vitest';
import { message, thread } from '../test/records';
import { appendHashtags, FEED_PAGE, mergePage, pageCursor, selectionKey, targetThread, writableThreads } from './feedRules';

describe('feed selections', () => {
  it.each([
    [{ tagIds: ['a', 'b'], favourites: false }, 'tags:a,b'],
    [{ tagIds: ['b', 'a'], favourites: false }, 'tags:b,a'],
    [{ tagIds: [], favourites: true }, 'favourites:'],
    [{ tagIds: ['a'], favourites: false, conversationId: 't' }, 'tags:a:t'],
    [{ tagIds: [], favourites: false, conversationId: 't', agentId: 'g' }, 'tags::t:g'],
    [{ tagIds: [], favourites: false, agentId: 'g', personId: 'p' }, 'tags:::g:p'],
  ])('%j', (selection, key) => expect(selectionKey(selection)).toBe(key));
});

describe('feed pages', () => {
  const rows = (n: number) => Array.from({ length: n }, (_, i) => message({ id: `m${String(100 - i).padStart(3, '0')}`, created_at: new Date(Date.UTC(2026, 0, 1, 0, 100 - i)).toISOString() }));
  it('offers older messages after a full page only, from its last row', () => {
    const full = rows(FEED_PAGE);
    expect(pageCursor(full)).toEqual({ created_at: full[49].created_at, id: full[49].id });
    expect(pageCursor(rows(49))).toBeNull();
  });

  it('keeps shown copies, drops archived rows and sorts oldest first', () => {
    const shown = [message({ id: 'b', body: 'shown', created_at: '2026-01-01T00:02:00Z' })];
    const page = [
      message({ id: 'c', created_at: '2026-01-01T00:03:00Z' }),
      message({ id: 'b', body: 'again', created_at: '2026-01-01T00:02:00Z' }),
      message({ id: 'x', created_at: '2026-01-01T00:01:00Z', archived_at: '2026-01-02T00:00:00Z' }),
      message({ id: 'a', created_at: '2026-01-01T00:02:00Z' }),
    ];
    expect(mergePage(shown, page).map((m) => `${m.id}${m.body ?? ''}`)).toEqual(['a', 'bshown', 'c']);
  });
});

describe('writing from a feed', () => {
  const open = thread({ id: 'open' });
  const other = thread({ id: 'other' });
  const archived = thread({ id: 'archived', archived_at: '2026-01-01T00:00:00Z' });
  const site = thread({ id: 'site', kind: 'public' });
  const messages = [message({ id: '1', conversation_id: 'other' }), message({ id: '2', conversation_id: 'open' }), message({ id: '3', conversation_id: 'archived' }), message({ id: '4', conversation_id: 'site' })];

  it('writes to open threads, newest first', () => {
    const writable = writableThreads(messages, [open, other, archived, site]);
    expect(writable.map((t) => t.id)).toEqual(['open', 'other']);
    expect(writableThreads(messages.slice(2), [archived, site])).toEqual([]);
    expect(targetThread(writable, 'other', 'open')?.id).toBe('other');
    expect(targetThread(writable, 'archived', 'other')?.id).toBe('other');
    expect(targetThread(writable, null, 'gone')?.id).toBe('open');
  });

  it.each([
    ['hello', ['quotes'], 'hello #quotes'],
    ['hello  \n', ['a', 'projet alpha'], 'hello #a #"projet alpha"'],
    ['```\ncode\n```', ['a'], '```\ncode\n```\n\n#a'],
    ['| a | b |', ['café'], '| a | b |\n\n#café'],
    ['plain', [], 'plain'],
  ])('%j + %j', (text, names, expected) => expect(appendHashtags(text, names)).toBe(expected));
});
