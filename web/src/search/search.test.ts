import { describe, expect, it } from 'vitest';
import { en } from '../texts/en';
import { agent } from '../test/records';
import { afterSearch, withoutTag } from './SearchScreen';
import { excerptPieces, excerptText, hitSender, hitThreadName, searchNote, withEveryTag, type SearchAnswer } from './searchRules';

const A = { id: 'a', name: 'alpha', slug: 'alpha' };
const B = { id: 'b', name: 'beta', slug: 'beta' };

describe('search excerpts', () => {
  it.each([
    ['a\uE000b\uE001c', [['a', false], ['b', true], ['c', false]]],
    ['\uE000hit\uE001 and \uE000hit\uE001', [['hit', true], [' and ', false], ['hit', true]]],
    ['plain', [['plain', false]]],
    ['', []],
  ])('%j', (excerpt, expected) => expect(excerptPieces(excerpt).map((p) => [p.text, p.marked])).toEqual(expected));

  it('reads an agent excerpt as plain text, keeping the marks', () => {
    expect(excerptText({ sender_kind: 'agent', excerpt: '**bold \uE000word\uE001**' })).toBe('bold \uE000word\uE001');
    expect(excerptText({ sender_kind: 'human', excerpt: 'a *b' })).toBe('a *b');
  });

  it('names the thread and the sender', () => {
    const titleOf = (id: string) => (id === 't1' ? 'Shell title' : null);
    expect(hitThreadName({ conversation_id: 't1', conversation_title: null, conversation_kind: 'group' }, titleOf, en)).toBe('Shell title');
    expect(hitThreadName({ conversation_id: 't2', conversation_title: ' ', conversation_kind: 'public' }, titleOf, en)).toBe('Website · —');
    const agents = [agent({ id: 'a1', first_name: 'Ada' })];
    expect(['agent', 'visitor', 'human', 'system'].map((k) => hitSender({ sender_kind: k, sender_id: 'a1' }, agents, en))).toEqual(['Ada', 'Visitor', 'You', '']);
  });

  it('keeps only the hits that carry every other tag', () => {
    const hits = [{ message_id: 'm1' }, { message_id: 'm2' }];
    expect(withEveryTag(hits, [{ message_id: 'm2', tag_id: 'b' }], ['b'])).toEqual([{ message_id: 'm2' }]);
  });
});

describe('what the search says instead of hits', () => {
  const hit = { message_id: 'm1', conversation_id: 't1', conversation_title: null, conversation_kind: 'group', sender_kind: 'human', sender_id: null, created_at: '', excerpt: '' };
  // [answer, query, favourites, tag names, the note]
  it.each<[SearchAnswer | null, string, boolean, string[], string | null]>([
    [null, 'zebra', false, [], '…'],
    ['failed', 'zebra', false, [], en.searchFailed],
    ['failed', '', true, [], en.searchFailed],
    ['failed', '', false, ['alpha'], en.searchFailed],
    [[], 'zebra', false, [], en.searchNone],
    [[], '  ', false, [], en.searchHint],
    [[], '', true, ['alpha'], en.searchNone],
    [[], '', true, [], en.favouriteMessagesNone],
    [[], '', false, ['alpha', 'beta'], 'Words to look for among the messages of alpha · beta.'],
    [[hit], 'zebra', false, [], null],
  ])('%j with %j, favourites %j, tags %j', (answer, query, favourites, tags, note) => {
    expect(searchNote(answer, query, favourites, tags, en)).toBe(note);
  });
});

describe('search transitions', () => {
  it.each([
    [{ tags: [A], favourites: false, words: true, manage: false }, { tags: [A], favourites: false, words: false, manage: false }],
    [{ tags: [], favourites: true, words: true, manage: false }, { tags: [], favourites: true, words: false, manage: false }],
    [{ tags: [], favourites: false, words: true, manage: false }, null],
  ])('closing %j', (screen, expected) => expect(afterSearch(screen)).toEqual(expected));

  it('keeps the words only while other tags remain', () => {
    expect(withoutTag({ tags: [A, B], favourites: false, words: true, manage: false }, A)).toMatchObject({ tags: [B], words: true });
    expect(withoutTag({ tags: [A], favourites: false, words: true, manage: false }, A)).toMatchObject({ tags: [], words: false });
  });
});
