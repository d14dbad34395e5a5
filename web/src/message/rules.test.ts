import { describe, expect, it } from 'vitest';
import { message, reaction } from '../test/records';
import { cardStatus, dispatchLine, foldedHeight, humanThumbs, looksLikeMarkdown, reactionCounts, safeAddress, shownText } from './rules';
import { markdownBlocks, markdownPlainText } from './plainText';
import { menuPlace } from './MessageMenu';

describe('markdown-looking text', () => {
  it.each([
    ['# Title', true], ['   ###### deep', true], ['    # four spaces is code', false], ['#hashtag', false],
    ['- item', true], ['* item', true], ['+ item', true], ['-not a list', false],
    ['1. first', true], ['2) second', true], ['> quoted', true], ['>no space', false],
    ['```\ncode\n```', true], ['| a | b |', true], ['a | b | c', false],
    ['some **bold** here', true], ['__under__', true], ['** across\nlines **', false],
    ['run `code` now', true], ['see [the site](https://example.com)', true], ['see [x](ftp://example.com)', false],
    ['plain words, nothing more', false], ['line one\n- then a list', true],
  ])('%j → %s', (text, expected) => expect(looksLikeMarkdown(text)).toBe(expected));
});

describe('the address filter', () => {
  it.each([
    ['https://example.com/a', true], ['http://example.com', true], ['mailto:ann@example.com', true], ['tel:+32470123456', true],
    ['irc://irc.example.org', true], ['ircs://irc.example.org', true], ['xmpp:ann@example.com', true],
    ['/relative/path', true], ['page?x=a:b', true], ['#top', true], ['a/b:c', true],
    ['javascript:alert(1)', false], ['JavaScript:alert(1)', false], ['data:text/html,<b>x</b>', false], ['vbscript:msgbox', false],
    ['file:///etc/passwd', false],
  ])('%j is kept: %s', (url, kept) => expect(safeAddress(url)).toBe(kept ? url : ''));
});

describe('folding', () => {
  const line = 20;
  it.each([
    [12, null], [13, null], [13.5, null], [14, 240], [40, 240],
  ])('a body of %s lines folds to %s px', (lines, expected) => expect(foldedHeight(lines * line, line)).toBe(expected));
  it('rounds the folded height to whole pixels', () => expect(foldedHeight(1000, 22.05)).toBe(265));
});

describe('what a bubble shows', () => {
  it.each([
    [message({ kind: 'text', body: 'hi', transcript: null }), 'hi'],
    [message({ kind: 'audio', body: 'ignored', transcript: 'said words' }), 'said words'],
    [message({ kind: 'card', body: 'card text', transcript: 'spoken' }), 'card text'],
    [message({ kind: 'file', body: 'report.pdf', transcript: 'spoken' }), 'report.pdf'],
    [message({ kind: 'image', body: null, transcript: null }), ''],
  ])('%#', (m, expected) => expect(shownText(m)).toBe(expected));

  it.each([
    [undefined, false, 'pending'], [null, false, 'pending'], ['pending', false, 'pending'], ['running', false, 'pending'],
    ['none', false, null], ['done', false, null], ['error', false, 'error'], ['skipped', false, 'stopped'], ['error', true, null],
  ] as const)('dispatch %s (with a person: %s) shows %s', (status, withPerson, expected) => expect(dispatchLine(status, withPerson)).toBe(expected));

  it.each([
    [[], 'pending', 'doing'], [[], 'done', 'done'], [[], 'none', 'confirmHint'],
    [[reaction({ emoji: '👍' })], 'none', 'confirmed'], [[reaction({ emoji: '👍' })], 'running', 'doing'],
    [[reaction({ emoji: '👎' })], 'done', 'stopped'], [[reaction({ emoji: '👍', member_kind: 'agent' })], 'none', 'confirmHint'],
  ] as const)('card status %#', (reactions, status, expected) => expect(cardStatus(status, humanThumbs(reactions))).toBe(expected));

  it('counts reactions in order of first appearance', () => {
    const list = [reaction({ emoji: '❤️' }), reaction({ emoji: '👍', member_id: 'a' }), reaction({ emoji: '❤️', member_id: 'b' })];
    expect(reactionCounts(list)).toEqual([{ emoji: '❤️', count: 2 }, { emoji: '👍', count: 1 }]);
  });
});

describe('plain text of markdown', () => {
  it.each([
    ['**Bold** and _em_ with `code`', 'Bold and em with code'],
    ['# Title\n\nA [link](https://x.y) and ![alt text](https://x.y/i.png)', 'Title A link and alt text'],
    ['- one\n- two\n\n> quoted  \nline', 'one two quoted line'],
    ['| a | b |\n|---|---|\n| 1 | 2 |', 'a b 1 2'],
    ['<b>raw</b> html', '<b>raw</b> html'],
  ])('%j → %j', (markdown, expected) => expect(markdownPlainText(markdown)).toBe(expected));

  it('block by block: paragraphs, list items, code; rules dropped', () => {
    expect(markdownBlocks('# Plan\n\nFirst *step*.\n\n---\n\n- a\n- b\n\n```\nx = 1\n```')).toEqual(['Plan', 'First step.', 'a', 'b', 'x = 1']);
  });
});

describe('the message menu stays inside the window', () => {
  it.each([
    [{ x: 100, y: 100 }, { left: 100, top: 100 }],
    [{ x: 1000, y: 100 }, { left: 800, top: 100 }],
    [{ x: 100, y: 700 }, { left: 100, top: 460 }],
    [{ x: 1090, y: 790 }, { left: 800, top: 460 }],
    [{ x: 100, y: 100, w: 250, h: 300 }, { left: 0, top: 0 }],
  ])('opened at %j', (at, expected) => {
    const { w = 1100, h = 800 } = at as { w?: number; h?: number };
    expect(menuPlace(at, w, h)).toEqual(expected);
  });
});
