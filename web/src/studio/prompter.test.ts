import { describe, expect, it } from 'vitest';
import { DEFAULT_RATE, clampRate, nextOffset, prompterParagraphs, readingSeconds, stepRate, tookOver, wordCount } from './prompterRules';

const press = (from: number, direction: 1 | -1, times: number) => Array.from({ length: times }).reduce<number>((rate) => stepRate(rate, direction), from);

describe('the prompter pace', () => {
  it.each([
    ['eight presses on Faster', 1, 8, 220],
    ['three presses on Faster', 1, 3, 200],
    ['four presses on Slower', -1, 4, 80],
    ['one press on Slower', -1, 1, 120],
  ] as const)('%s from %s go to %s', (_, direction, times, rate) => {
    expect(press(DEFAULT_RATE, direction, times)).toBe(rate);
  });

  it.each([[79.6, 80], [500, 220], [150.4, 150], [-1, 80]])('holds %s at %s words a minute', (rate, held) => {
    expect(clampRate(rate)).toBe(held);
  });

  it('reads words at the held rate', () => {
    expect(readingSeconds(280, 140)).toBe(120);
    expect(readingSeconds(220, 1000)).toBe(60);
  });

  it('moves the text so it ends with the reading, never past its end', () => {
    // 140 words at 140 a minute: 60 s for 600 px, so 10 px a second.
    expect(nextOffset(0, 600, 140, 140, 1)).toBeCloseTo(10);
    expect(nextOffset(595, 600, 140, 140, 1)).toBe(600);
    expect(nextOffset(40, 0, 140, 140, 1)).toBe(0);
    expect(nextOffset(30, 600, 0, 140, 1)).toBe(30);
  });

  it('goes on from the reader only after a scroll of more than 2 pixels', () => {
    expect([tookOver(100, 101.5), tookOver(100, 102), tookOver(100, 102.5), tookOver(100, 90)]).toEqual([false, false, true, true]);
  });
});

describe('the prompter text', () => {
  it('reads markdown block by block as plain text, dropping rules and empty blocks', () => {
    const paragraphs = prompterParagraphs('# Hello **you**\n\n- one\n- two\n\n---\n\n> said   it\n\n');
    expect(paragraphs).toEqual(['Hello you', 'one', 'two', 'said it']);
    expect(wordCount(paragraphs)).toBe(6);
  });
});
