import { describe, expect, it } from 'vitest';
import { TextTable } from '../texts/table';
import {
  CARDS_PAGE, cardItems, cardsCursor, cardsOffered, citedText, contactKey, fileTargets, filingText, linkedObjects, linkedSegments, mergeCards, visibleItems,
  type CardItem, type CardRow,
} from './cardRules';
import { groupOf } from './useLinkedGroup';

const texts = TextTable.en;
const A = 'c1000000-0000-4000-8000-000000000001';
const B = 'c1000000-0000-4000-8000-000000000002';
const id = (n: number) => `c2000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const contact = (n: number, company = A) => `https://app.tamo.test/c/${company}/contacts/${id(n)}`;
const segment = (n: number, company = A) => `https://app.tamo.test/c/${company}/segments/c3000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const card = (key: string, at: string, extra: Partial<CardRow> = {}): CardRow => ({
  key, url: `https://example.com/${key}`, message_count: 1, last_cited_at: at, last_conversation_id: 't', last_message_id: `m-${key}`, ...extra,
});

describe('card pages', () => {
  it('offers more cards after a full page only, from its last row', () => {
    const page = Array.from({ length: CARDS_PAGE }, (_, i) => card(`k${i}`, `2026-01-01T00:00:${String(59 - i).padStart(2, '0')}Z`));
    expect(cardsCursor(page)).toEqual({ last_cited_at: page[49].last_cited_at, key: 'k49' });
    expect(cardsCursor(page.slice(1))).toBeNull();
  });

  it('merges by key keeping the copy shown, latest first and then the larger key', () => {
    const shown = [card('b', '2026-01-02T00:00:00Z', { message_count: 4 })];
    const page = [card('b', '2026-01-03T00:00:00Z', { message_count: 9 }), card('a', '2026-01-02T00:00:00Z'), card('c', '2026-01-02T00:00:00Z'), card('d', '2026-01-04T00:00:00Z')];
    expect(mergeCards(shown, page).map((c) => `${c.key}${c.message_count}`)).toEqual(['d1', 'c1', 'b4', 'a1']);
  });
});

describe('the cards view\'s items', () => {
  const cited = [
    card(`tamo/contact/${id(2)}`, '2026-01-05T00:00:00Z', { url: contact(2), message_count: 3, last_conversation_id: 't2', last_message_id: 'm2' }),
    card('notion/page/abc', '2026-01-04T00:00:00Z', { url: 'https://www.notion.so/Plan-abc', message_count: 1 }),
    card(`tamo/contact/${id(9)}`, '2026-01-03T00:00:00Z', { url: null }),
    card(`tamo/contact/${id(5)}`, '2026-01-02T00:00:00Z', { url: contact(5), message_count: null, last_message_id: null }),
  ];

  it('lists the members first, each once, with their citations, then the other cited objects with an address', () => {
    const items = cardItems([contact(1), contact(2), contact(1).replace(id(1), id(1).toUpperCase()), 'https://example.com/not-a-contact'], cited);
    expect(items.map((i) => [i.key, i.member, i.count, i.latest?.messageId ?? null])).toEqual([
      [`tamo/contact/${id(1)}`, true, 0, null],
      [`tamo/contact/${id(2)}`, true, 3, 'm2'],
      ['notion/page/abc', false, 1, 'm-notion/page/abc'],
      [`tamo/contact/${id(5)}`, false, 0, null],
    ]);
    expect(items[1].latest).toEqual({ threadId: 't2', messageId: 'm2' });
  });

  it.each([
    // members shown, members in all → hidden members, items drawn
    [30, 75, 45, 33],
    [60, 75, 15, 63],
    [90, 75, 0, 78],
    [30, 10, 0, 13],
  ])('with %i of %i members shown, %i stay hidden', (shown, members, hidden, drawn) => {
    const items = cardItems(Array.from({ length: members }, (_, i) => contact(100 + i)), cited);
    const visible = visibleItems(items, shown);
    expect(visible.hiddenMembers).toBe(hidden);
    expect(visible.items.length).toBe(drawn);
    expect(visible.items.filter((i) => !i.member).length).toBe(3);
  });

  it.each([
    ['a cited contact of the same company', { url: contact(3), member: false }, [segment(1), segment(2)]],
    ['a member', { url: contact(3), member: true }, []],
    ['a contact of another company', { url: contact(3, B), member: false }, [segment(3, B)]],
    ['an object that is no contact', { url: 'https://app.tamo.test/c/' + A + '/deals/c4000000-0000-4000-8000-000000000001', member: false }, []],
  ])('files %s into the linked groups of its company', (_, item, expected) => {
    const groups = [segment(1), segment(2), segment(3, B)].map((address) => ({ address, name: null }));
    expect(fileTargets({ key: '', count: 0, latest: null, ...item } as CardItem, groups).map((g) => g.address)).toEqual(expected);
  });

  it('keys a contact address by the CRM contact, and nothing else', () => {
    expect(contactKey(contact(7).replace(id(7), id(7).toUpperCase()))).toBe(`tamo/contact/${id(7)}`);
    expect(contactKey(segment(1))).toBeNull();
    expect(contactKey('https://example.com/contacts/x')).toBeNull();
  });
});

describe('the linked group', () => {
  it('takes the tag objects of the feed\'s tags in their order, each once, and the segments among them', () => {
    const objects = new Map([['t2', { url: segment(1) }], ['t1', { url: ` ${contact(1)} ` }], ['t3', { url: segment(1) }], ['t4', { url: null }]]);
    const linked = linkedObjects(['t1', 't2', 't3', 't4', 'none'], objects);
    expect(linked).toEqual([contact(1), segment(1)]);
    expect(linkedSegments(linked)).toEqual([segment(1)]);
    expect(linkedObjects(['t1'], null)).toEqual([]);
  });

  it.each([
    ['every read answered', [{ name: 'Newsletter', members: [contact(1)] }, { name: null, members: [contact(2), contact(1)] }], true, 2, 3],
    ['one read gave nothing', [{ name: 'Newsletter', members: [contact(1)] }, null], false, 1, 1],
    ['no read answered', [null, null], false, 0, 0],
  ] as const)('%s', (_, answers, readable, groups, members) => {
    const group = groupOf([segment(1), segment(2)], answers);
    expect([group.readable, group.groups.length, group.members.length]).toEqual([readable, groups, members]);
  });
});

describe('the cards view\'s texts and offer', () => {
  it.each([
    [1, 'Cited in 1 message'],
    [3, 'Cited in 3 messages'],
    [0, 'Cited in 0 messages'],
  ])('%i citations: %s', (n, text) => expect(citedText(n, texts)).toBe(text));

  it.each([
    ['done', 'Newsletter', 'Added to Newsletter.'],
    ['refused', 'Newsletter', 'Tamo refused: you may not change the group Newsletter.'],
    ['failed', null, 'The contact could not be added to Segment.'],
    ['done', '   ', 'Added to Segment.'],
  ] as const)('filing %s into %j', (answer, name, text) => expect(filingText(answer, { address: segment(1), name }, texts)).toBe(text));

  it.each([
    [{ switchable: true, available: true, loading: false, items: 1, linked: 0 }, true],
    [{ switchable: true, available: true, loading: false, items: 0, linked: 1 }, true],
    [{ switchable: true, available: true, loading: true, items: 0, linked: 0 }, true],
    [{ switchable: true, available: true, loading: false, items: 0, linked: 0 }, false],
    [{ switchable: true, available: false, loading: false, items: 3, linked: 1 }, false],
    [{ switchable: false, available: true, loading: false, items: 3, linked: 1 }, false],
  ])('%j offers the cards: %s', (o, offered) => expect(cardsOffered(o)).toBe(offered));
});
