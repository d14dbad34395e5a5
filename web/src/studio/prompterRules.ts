// The prompter's pace: words a minute between 80 and 220, moved by 20 a press, and how far the
// text moves in a frame so that it ends when the reading would.
import { markdownBlocks } from '../message/plainText';

export const MIN_RATE = 80;
export const MAX_RATE = 220;
export const DEFAULT_RATE = 140;
export const RATE_STEP = 20;
/** A reader's own scroll of more than this takes over from the prompter. */
export const HAND_SCROLL_PX = 2;

export const clampRate = (rate: number) => Math.min(MAX_RATE, Math.max(MIN_RATE, Math.round(rate)));

export const stepRate = (rate: number, direction: 1 | -1) => clampRate(rate + direction * RATE_STEP);

/** The text's paragraphs, as plain text. */
export const prompterParagraphs = (text: string) => markdownBlocks(text);

export const wordCount = (paragraphs: readonly string[]) => paragraphs.reduce((n, p) => n + p.split(/\s+/).filter(Boolean).length, 0);

/** Seconds it takes to read so many words at the rate. */
export const readingSeconds = (words: number, rate: number) => (words / clampRate(rate)) * 60;

/**
 * Where the text stands after a frame: moved by its scrollable height over the reading time,
 * times the frame's seconds, never past the end.
 */
export function nextOffset(offset: number, scrollable: number, words: number, rate: number, seconds: number): number {
  const total = readingSeconds(words, rate);
  if (scrollable <= 0 || total <= 0) return Math.max(0, Math.min(offset, Math.max(0, scrollable)));
  return Math.min(scrollable, offset + (scrollable / total) * seconds);
}

/** The reader moved the text away from where the prompter put it. */
export const tookOver = (placed: number, actual: number) => Math.abs(actual - placed) > HAND_SCROLL_PX;
