import { describe, expect, it } from 'vitest';
import { notionPageId } from './notionAddress';
import { excerptOf, notionCardData, notionSheetData, shownProperties } from './notionData';

const ID = '0123456789abcdef0123456789abcdef';
const DASHED = '01234567-89ab-cdef-0123-456789abcdef';

describe('Notion page addresses', () => {
  it.each([
    [`https://www.notion.so/Quote-notes-${ID}`, ID],
    [`https://www.notion.so/acme/${DASHED}`, ID],
    [`https://www.notion.so/acme/Notes-${DASHED.toUpperCase()}`, ID],
    [`https://notion.so/acme/Notes%2D${ID}`, ID],
    [`https://www.notion.so/acme/db-${'f'.repeat(32)}?v=1&p=${ID.toUpperCase()}`, ID],
    [`https://www.notion.so/acme/db-${'f'.repeat(32)}?p=short`, 'f'.repeat(32)],
    [`https://acme.notion.site/Page-${ID}/`, ID],
    [`https://www.notion.com/${ID}`, ID],
    [`http://www.notion.so/${ID}`, null],
    [`https://notion.so.evil.test/${ID}`, null],
    [`https://evilnotion.site/${ID}`, null],
    [`https://www.notion.so/${ID}/comments`, null],
    ['https://www.notion.so/No-id-here', null],
    ['not an address', null],
  ])('%s → %s', (address, id) => expect(notionPageId(address)).toBe(id));
});

const rich = (text: string) => [{ plain_text: text }];
const page = {
  id: ID,
  properties: {
    Name: { type: 'title', title: [{ plain_text: ' Quote ' }, { plain_text: 'notes ' }] },
    Tags: { type: 'multi_select', multi_select: [{ name: 'a' }, { name: '' }, { name: 'b' }] },
    When: { type: 'date', date: { start: '2026-12-01' } },
    Kind: { type: 'select', select: { name: 'Sales' } },
    Owner: { type: 'people', people: [] },
    State: { type: 'status', status: { name: 'In progress' } },
    Count: { type: 'number', number: 3 },
    Linked: { type: 'relation', relation: [{ id: 'bbbbbbbb-0000-0000-0000-000000000000' }, { id: 'aaaaaaaa-0000-0000-0000-000000000000' }] },
  },
};

describe('Notion pages', () => {
  it('shown properties in the order of their types, empty ones dropped', () => {
    expect(shownProperties(page)).toEqual([
      { name: 'State', value: 'In progress' }, { name: 'Kind', value: 'Sales' }, { name: 'When', value: '2026-12-01' }, { name: 'Tags', value: 'a, b' },
    ]);
  });

  it.each([
    [['short'], 'short'],
    [['a'.repeat(200), 'b'.repeat(100), 'never read'], `${'a'.repeat(200)}\n${'b'.repeat(78)}…`],
    [['a'.repeat(280)], 'a'.repeat(280)],
    [[`${'a'.repeat(270)}         bbbb`], `${'a'.repeat(270)}…`],
    [['', ''], null],
    [[], null],
  ])('excerpt %#', (texts, excerpt) => expect(excerptOf(texts)).toBe(excerpt));

  it('the card: title, database, three properties and the excerpt; none without a title', () => {
    const blocks = [{ type: 'paragraph', paragraph: { rich_text: rich('First.') } }, { type: 'image', image: {} }, { type: 'to_do', to_do: { rich_text: rich('Call') } }];
    expect(notionCardData({ page, database: { title: rich('Deals') }, blocks }, 'u')).toEqual({
      url: 'u', title: 'Quote notes', database: 'Deals', properties: shownProperties(page).slice(0, 3), excerpt: 'First.\nCall',
    });
    expect(notionCardData({ page: { properties: {} }, blocks }, 'u')).toBeNull();
    expect(notionCardData({ database: null }, 'u')).toBeNull();
  });

  it('the sheet: related pages in the order of the relation list, unknown ones last, untitled ones dropped', () => {
    const other = (id: string, title: string, status?: string) => ({ id, url: `https://www.notion.so/${id}`, properties: { N: { type: 'title', title: rich(title) }, ...(status ? { S: { type: 'status', status: { name: status } } } : {}) } });
    const related = [
      { property: 'Linked', pages: [other('cccccccc000000000000000000000000', 'C'), other('AAAAAAAA000000000000000000000000', 'A', 'Done'), other('bbbbbbbb000000000000000000000000', 'B'), other('dddd', '')] },
      { property: 'Empty', pages: [] },
    ];
    const blocks = Array.from({ length: 14 }, (_, i) => ({ type: 'paragraph', paragraph: { rich_text: rich(i === 1 ? '' : `P${i}`) } }));
    const sheet = notionSheetData({ page, database: null, blocks, related }, 'u')!;
    expect(sheet.related).toEqual([{ name: 'Linked', pages: [
      { url: 'https://www.notion.so/bbbbbbbb000000000000000000000000', title: 'B', status: null },
      { url: 'https://www.notion.so/AAAAAAAA000000000000000000000000', title: 'A', status: 'Done' },
      { url: 'https://www.notion.so/cccccccc000000000000000000000000', title: 'C', status: null },
    ] }]);
    expect(sheet.body.map((b) => b.text)).toEqual(['P0', 'P2', 'P3', 'P4', 'P5', 'P6', 'P7', 'P8', 'P9', 'P10', 'P11', 'P12']);
    expect(sheet.properties).toHaveLength(4);
  });

  it('the sheet marks the headings among its blocks', () => {
    const blocks = [
      { type: 'heading_1', heading_1: { rich_text: rich('Plan') } },
      { type: 'paragraph', paragraph: { rich_text: rich('First.') } },
      { type: 'heading_3', heading_3: { rich_text: rich('Later') } },
      { type: 'bulleted_list_item', bulleted_list_item: { rich_text: rich('a') } },
      { type: 'heading_2', heading_2: { rich_text: rich('') } },
      { type: 'image', image: {} },
    ];
    expect(notionSheetData({ page, blocks }, 'u')!.body).toEqual([
      { text: 'Plan', heading: true }, { text: 'First.', heading: false }, { text: 'Later', heading: true }, { text: 'a', heading: false },
    ]);
  });
});
