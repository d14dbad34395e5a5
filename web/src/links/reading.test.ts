import { describe, expect, it } from 'vitest';
import { identifiers, isEmojiOnly, linkPieces, linksOf, phoneNumbers, splitSignature, trailingLink } from './reading';

describe('emoji-only texts', () => {
  it.each([
    ['👍👍', true], ['👍', true], [' ❤️ ', true], ['👍🏽', true], ['👨‍👩‍👧', true], ['👍 👍 👍', true], ['👍👍👍👍', false],
    ['👍 ok', false], ['ok', false], ['', false], ['123', false], ['#', false],
  ])('%j → %s', (text, expected) => expect(isEmojiOnly(text)).toBe(expected));
});

describe('links in text', () => {
  it('takes an address without the closing punctuation, once, at most three', () => {
    expect(linksOf('See (https://a.example/x). And https://a.example/x, https://b.example https://c.example https://d.example'))
      .toEqual(['https://a.example/x', 'https://b.example', 'https://c.example']);
  });

  it.each([
    ['+32 470 12 34 56', 'tel:+32470123456'], ['0470 12 34 56', 'tel:0470123456'], ['+32 (0)470 12 34 56', 'tel:+32470123456'],
    ['call 02.345.67.89 now', 'tel:023456789'], ['12 345', null], ['01234567', null], ['a0470123456', null],
    ['0470123456%', null], ['0470 123 456 €', null], ['0470123456,5', null], ['v1.0470123456', null],
  ])('%j → %s', (text, href) => {
    const found = phoneNumbers(text);
    expect(found.length ? found[0].href : null).toBe(href);
  });

  it('cuts a text into links, telephone links and text', () => {
    expect(linkPieces('Call +32 470 12 34 56 or see https://x.example.')).toEqual([
      { text: 'Call ' }, { text: '+32 470 12 34 56', href: 'tel:+32470123456' }, { text: ' or see ' },
      { text: 'https://x.example', href: 'https://x.example' }, { text: '.' },
    ]);
  });

  it.each([
    ['the user_id field', ['user_id']], ['@user_id', []], ['user_id.x', []], ['end user_id.', ['user_id']], ['User_id', []],
    ['a_b_c2 and x_y', ['a_b_c2', 'x_y']], ['path/to_file', []], ['snake_', []],
  ])('identifiers in %j', (text, expected) => expect(identifiers(text).map((f) => f.text)).toEqual(expected));

  it.each([
    ['Done.\n\n— Ada', { body: 'Done.', signature: '— Ada' }],
    ['Done.\n\n—Ada  \n', { body: 'Done.', signature: '—Ada' }],
    ['Done.\n— Ada', { body: 'Done.\n— Ada', signature: null }],
    ['— Ada', { body: '— Ada', signature: null }],
    [`Done.\n\n— ${'x'.repeat(81)}`, { body: `Done.\n\n— ${'x'.repeat(81)}`, signature: null }],
  ])('signature of %j', (text, expected) => expect(splitSignature(text)).toEqual(expected));

  it.each([
    ['Report:\n<https://x.example/r>', { text: 'Report:', link: 'https://x.example/r' }],
    ['Report:\nhttps://x.example/r', { text: 'Report:', link: 'https://x.example/r' }],
    ['https://x.example/r', { text: 'https://x.example/r', link: null }],
    ['Report:\nsee https://x.example/r', { text: 'Report:\nsee https://x.example/r', link: null }],
    ['Report:\nhttps://x.example/r.', { text: 'Report:\nhttps://x.example/r.', link: null }],
  ])('trailing link of %j', (text, expected) => expect(trailingLink(text)).toEqual(expected));
});
