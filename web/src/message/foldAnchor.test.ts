import { describe, expect, it } from 'vitest';
import { foldOffset } from './foldAnchor';

// A box folded to 240 px with a 48 px fade: 192 px show clearly; the body is 800 px high.
const FOLDED = 240;
const FADE = 48;
const CONTENT = 800;

describe('where a folded body starts so that its anchor shows', () => {
  it.each<[string, { top: number; bottom: number }, number[], number]>([
    ['an anchor above the fade needs no scroll', { top: 100, bottom: 120 }, [0], 0],
    ['an anchor under the fade scrolls', { top: 180, bottom: 200 }, [], 180],
    ['the heading when the anchor fits below it', { top: 500, bottom: 520 }, [400, 460], 400],
    ['the paragraph when the heading is too far up', { top: 500, bottom: 520 }, [100, 460], 460],
    ['the pill itself when no start lets it fit', { top: 500, bottom: 520 }, [100, 200], 500],
    ['starts below the anchor are not starts', { top: 500, bottom: 520 }, [510], 500],
    ['never past the end of the body', { top: 760, bottom: 780 }, [700], CONTENT - FOLDED],
    ['a pill taller than the room starts at its top', { top: 300, bottom: 600 }, [250], 300],
  ])('%s', (_, anchor, starts, offset) => {
    expect(foldOffset(FOLDED, FADE, anchor, starts, CONTENT)).toBe(offset);
  });
});
