// Comparing names as people type them: without case and without accents, position for position,
// so that a match found in the folded text marks the same characters of the text itself.

const MARKS = /\p{M}/gu;

/** One character without case and accents; a character that would change length stays as it is. */
function foldChar(char: string): string {
  const bare = char.normalize('NFD').replace(MARKS, '').toLowerCase();
  if (bare.length === char.length) return bare;
  const lower = char.toLowerCase();
  return lower.length === char.length ? lower : char;
}

/** The text folded with the same length, so indices carry over. */
export function foldText(text: string): string {
  let out = '';
  for (const char of text) out += foldChar(char);
  return out;
}

/** For comparisons where length does not matter. */
export const fold = (text: string) => text.normalize('NFD').replace(MARKS, '').toLowerCase();
