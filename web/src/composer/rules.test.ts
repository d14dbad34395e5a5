import { describe, expect, it } from 'vitest';
import type { Agent } from '../backend/records';
import { mentionCandidates, pickerOptions, tagCandidates, type Candidate } from './candidates';
import { markedRanges, orderAnswering } from './marks';
import { recordingType, takeSeconds } from './recording';
import { shownSuggestions } from './suggestions';
import { appendHashtags, hashtagsOf, insertToken, newHashtags } from './tokens';
import { pickerTrigger } from './trigger';

const agent = (id: string, handle: string, first: string, last: string | null = null, active = true): Agent =>
  ({ id, family_id: 's', handle, first_name: first, last_name: last, role: 'Accounts', active });

const both = { mentions: true, tags: true };

describe('the picker trigger', () => {
  it.each([
    ['@', { kind: 'mention', start: 0, query: '' }],
    ['hi @an', { kind: 'mention', start: 3, query: 'an' }],
    ['hi @ana.b-c_d', { kind: 'mention', start: 3, query: 'ana.b-c_d' }],
    ['(@ana', { kind: 'mention', start: 1, query: 'ana' }],
    ['mail ann@ana', null],
    ['@@ana', null],
    ['@ana ', null],
    ['#', { kind: 'tag', start: 0, query: '', quoted: false }],
    ['see #inv', { kind: 'tag', start: 4, query: 'inv', quoted: false }],
    ['[#inv', { kind: 'tag', start: 1, query: 'inv', quoted: false }],
    ['see #"projet al', { kind: 'tag', start: 4, query: 'projet al', quoted: true }],
    ['see #"done" ', null],
    ['a#inv', null],
    ['#"two\nlines', null],
  ])('%j', (before, expected) => {
    const found = pickerTrigger(before, both);
    if (expected === null) expect(found).toBeNull();
    else expect(found).toMatchObject(expected);
  });

  it('asks only for what is offered', () => {
    expect(pickerTrigger('@an', { mentions: false, tags: true })).toBeNull();
    expect(pickerTrigger('#in', { mentions: true, tags: false })).toBeNull();
  });
});

describe('options and their order', () => {
  const agents = [agent('a1', 'ana', 'Ana', 'Lopez'), agent('a2', 'bruno', 'Bruno'), agent('a3', 'gone', 'Gone', null, false), agent('a4', 'zed', 'Andrea')];
  const people = [
    { account_id: 'me', first_name: 'Olivia' },
    { account_id: 'p1', first_name: 'Anabel', last_name: 'Ré' },
    { account_id: 'p2', first_name: null, last_name: null },
    { account_id: 'p3', first_name: 'Éloïse Marie' },
  ];
  const candidates = mentionCandidates(agents, people, 'me', 'Someone');

  it('takes active agents by handle, then the other people by the first word of their name', () => {
    expect(candidates.map((c) => [c.kind, c.label, c.word])).toEqual([
      ['agent', 'Ana Lopez', 'ana'], ['agent', 'Bruno', 'bruno'], ['agent', 'Andrea', 'zed'],
      ['person', 'Anabel Ré', 'Anabel'], ['person', 'Someone', 'Someone'], ['person', 'Éloïse Marie', 'Éloïse'],
    ]);
  });

  it.each([
    ['an', ['ana', 'Anabel', 'zed']],
    ['AN', ['ana', 'Anabel', 'zed']],
    ['elo', ['Éloïse']],
    ['lop', ['ana']],
    ['xyz', []],
    ['', ['ana', 'bruno', 'zed', 'Anabel', 'Someone', 'Éloïse']],
  ])('%j offers %j', (query, words) => expect(pickerOptions(candidates, query).map((c) => c.word)).toEqual(words));

  it('offers at most six', () => {
    const many: Candidate[] = tagCandidates(Array.from({ length: 9 }, (_, i) => ({ id: `t${i}`, name: `tag${i}` })));
    expect(pickerOptions(many, 'tag')).toHaveLength(6);
  });
});

describe('token insertion', () => {
  const at = (text: string, caret: number, word: string) => {
    const trigger = pickerTrigger(text.slice(0, caret), both)!;
    return insertToken(text, caret, trigger, word);
  };
  it.each([
    ['@an', 3, 'ana', '@ana ', 5],
    ['hi @an, ok', 6, 'ana', 'hi @ana, ok', 7],
    ['hi @anxx there', 6, 'ana', 'hi @ana there', 8],
    ['hi @an\u0020there', 6, 'ana', 'hi @ana there', 8],
    ['@brtail', 3, 'bruno', '@bruno ', 7],
    ['#inv', 4, 'invoices', '#invoices ', 10],
    ['#"projet al', 11, 'projet alpha', '#"projet alpha" ', 16],
    ['#"projet al" next', 11, 'projet alpha', '#"projet alpha" next', 16],
    ['#pro', 4, 'projet alpha', '#"projet alpha" ', 16],
  ])('%j at %i with %j', (text, caret, word, expected, expectedCaret) => {
    expect(at(text, caret, word)).toEqual({ text: expected, caret: expectedCaret });
  });
});

describe('hashtags of a text', () => {
  it.each([
    ['#invoices and #bank', ['invoices', 'bank']],
    ['#Bank then #bank', ['Bank']],
    ['#"projet  alpha " here', ['projet alpha']],
    ['(#a) [#b] {#c}', ['a', 'b', 'c']],
    ['mail#not #ok', ['ok']],
    ['#2026 #q4_', ['q4']],
    ['#"two\nlines"', []],
    [`#${'x'.repeat(81)}`, []],
    ['#---', []],
  ])('%j', (text, names) => expect(hashtagsOf(text)).toEqual(names));
});

describe('appending hashtags', () => {
  it.each([
    ['', ['invoices'], '#invoices'],
    ['Pay this', ['invoices', 'projet alpha'], 'Pay this #invoices #"projet alpha"'],
    ['Pay #Invoices', ['invoices', 'bank'], 'Pay #Invoices #bank'],
    ['Pay #invoices', ['invoices'], 'Pay #invoices'],
    ['A table\n| a | b |', ['bank'], 'A table\n| a | b |\n\n#bank'],
    ['```\ncode\n```', ['bank'], '```\ncode\n```\n\n#bank'],
  ])('%j + %j', (text, names, expected) => expect(appendHashtags(text, names)).toBe(expected));
});

describe('new hashtags', () => {
  it('leaves the tags that exist, by name or new name, in any case', () => {
    expect(newHashtags(['Invoices', 'Bank', 'fresh'], [{ name: 'invoices', renamed_name: null }, { name: 'banque', renamed_name: 'bank' }])).toEqual(['fresh']);
  });
});

describe('marked words', () => {
  const ana = { handle: 'ana', first_name: 'Ana' };
  const cut = (text: string, ranges: { start: number; end: number }[]) => ranges.map((r) => text.slice(r.start, r.end));
  it.each([
    ['mention', 'Ask @ana and ANA, not banana', [ana], ['@ana', 'ANA']],
    ['mention', 'Ána knows', [ana], ['Ána']],
    ['all', 'tell all of them', [], []],
    ['all', 'tell @all of them', [], ['@all']],
    ['all', 'Maison Test, hello', [], ['Maison Test']],
    ['all', 'hi Maison Test', [], []],
    ['all', 'hi @maison test', [], ['@maison test']],
    ['order', '@ana', [ana], []],
  ])('%s: %j', (rule, text, agents, expected) => expect(cut(text, markedRanges(text, rule, agents, 'Maison Test'))).toEqual(expected));

  it('orders the answering agents by where they are named, then answer order, then handle', () => {
    const agents = [agent('a', 'ana', 'Ana'), agent('b', 'bruno', 'Bruno'), agent('c', 'cleo', 'Cléo'), agent('d', 'dan', 'Dan')];
    const order = new Map<string, number | null>([['a', 2], ['b', 1], ['c', null], ['d', 1]]);
    expect(orderAnswering(agents, 'cleo then @ana', order).map((a) => a.id)).toEqual(['c', 'a', 'b', 'd']);
  });
});

describe('recordings', () => {
  it.each([
    [['audio/mp4', 'audio/webm'], 'audio/mp4'],
    [['audio/webm;codecs=opus', 'audio/webm'], 'audio/webm;codecs=opus'],
    [['audio/ogg'], 'audio/ogg'],
    [[] as string[], undefined],
  ])('takes %j as %j', (supported, expected) => expect(recordingType((t) => supported.includes(t))).toBe(expected));

  it.each([
    [400, 5000, null],
    [499, 5000, null],
    [500, 5000, 0.5],
    [1249, 5000, 1.2],
    [1250, 5000, 1.3],
    [3000, 0, null],
  ])('%i ms and %i bytes → %j', (ms, bytes, seconds) => expect(takeSeconds(ms, bytes)).toBe(seconds));
});

describe('suggestions shown', () => {
  it('skips blank, dismissed, inactive and repeated rows, and shows at most three', () => {
    const rows = [
      { id: '1', prompt: ' Send it ' }, { id: '2', prompt: '   ' }, { id: '3', prompt: 'send it' }, { id: '4', prompt: 'Later', status: 'ignored' },
      { id: '5', prompt: 'Dismissed' }, { id: '1', prompt: 'Same id' }, { id: '6', prompt: 'Call Jane', signal_type: 'follow_up' }, { id: '7', prompt: 'Plan' }, { id: '8', prompt: 'Too many' },
    ];
    expect(shownSuggestions(rows, new Set(['5']))).toEqual([
      { id: '1', text: 'Send it', kind: null }, { id: '6', text: 'Call Jane', kind: 'follow_up' }, { id: '7', text: 'Plan', kind: null },
    ]);
  });
});
