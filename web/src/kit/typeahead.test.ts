import { describe, expect, it } from 'vitest';
import { NOTHING_TYPED, TYPE_AHEAD_MS, typeAhead, type TypedKey } from './typeahead';

const ITEMS = ['Archive', 'Mark as read', 'Mute', 'Move to…', 'Émile', '  Notes', 'Delete', 'mute later'];

/** A key, or a key with its modifiers, and how long after the previous key it comes. */
type Press = [key: string | TypedKey, after?: number];

/** Types the presses from the given item; each step's focus, or null where the key was not typing. */
function typeFrom(start: number, presses: Press[], off: readonly number[] = []): (number | null)[] {
  let typed = NOTHING_TYPED;
  let active = start;
  let now = 10_000;
  return presses.map(([key, after = 50]) => {
    now += after;
    const step = typeAhead(typed, typeof key === 'string' ? { key } : key, now, active, ITEMS, (index) => off.includes(index));
    if (!step) return null;
    typed = step.typed;
    active = step.index;
    return active;
  });
}

describe('typeAhead', () => {
  it.each<[string, number, Press[], (number | null)[], number[]?]>([
    ['a letter goes to the next item starting with it', 0, [['m']], [1]],
    ['the same letter again goes on through the items, wrapping round', 0, [['m'], ['m'], ['m'], ['m'], ['m']], [1, 2, 3, 7, 1]],
    ['keys in quick succession add up to a prefix', 0, [['m'], ['u'], ['t'], ['e'], [' ']], [1, 2, 2, 2, 7]],
    ['a prefix keeps the item while it still matches', 0, [['m'], ['o'], ['v']], [1, 3, 3]],
    ['a prefix with a space in it', 0, [['m'], ['a'], ['r'], ['k'], [' '], ['a']], [1, 1, 1, 1, 1, 1]],
    ['after a pause typing starts afresh', 0, [['m'], ['a', TYPE_AHEAD_MS + 1]], [1, 0]],
    ['a key just within the pause still adds up', 0, [['m'], ['u', TYPE_AHEAD_MS]], [1, 2]],
    ['case and accents do not count', 0, [['E'], ['m']], [4, 4]],
    ['a typed accent matches the plain letter', 0, [['é'], ['D', TYPE_AHEAD_MS + 1]], [4, 6]],
    ['leading spaces of a label do not count', 0, [['n']], [5]],
    ['the search wraps round past the end', 6, [['a']], [0]],
    ['with nothing focused the first match is taken', -1, [['d']], [6]],
    ['no match leaves the focus where it is', 2, [['z'], ['q', TYPE_AHEAD_MS + 1]], [2, 2]],
    ['no match for the longer prefix leaves the focus too', 0, [['m'], ['x']], [1, 1]],
    ['disabled items are skipped', 0, [['m'], ['m']], [2, 7], [1, 3]],
    ['an item that alone matches but is disabled is not reached', 0, [['d']], [0], [6]],
    ['Space before anything was typed is not typing: it presses the item', 0, [[' ']], [null]],
    ['named keys are not typing', 0, [['Enter'], ['ArrowDown'], ['F2'], ['Dead']], [null, null, null, null]],
    ['shortcuts are not typing', 0, [[{ key: 'm', ctrlKey: true }], [{ key: 'm', altKey: true }], [{ key: 'm', metaKey: true }]], [null, null, null]],
    ['a shortcut does not end a prefix', 0, [['m'], [{ key: 'c', ctrlKey: true }], ['u']], [1, null, 2]],
  ])('%s', (_, start, presses, focus, off) => {
    expect(typeFrom(start, presses, off)).toEqual(focus);
  });

  it('a list with nothing in it keeps the focus where it is', () => {
    expect(typeAhead(NOTHING_TYPED, { key: 'a' }, 1, -1, [], () => false)?.index).toBe(-1);
  });
});
