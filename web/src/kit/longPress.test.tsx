import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render } from '@testing-library/react';
import { TagChip } from '../tags/TagChip';
import { LONG_PRESS_MS, pressMoved, pressesLong } from './longPress';

describe('what counts as a long press', () => {
  it.each([
    [{ x: 0, y: 0 }, { x: 6, y: 8 }, false],
    [{ x: 0, y: 0 }, { x: 7, y: 8 }, true],
    [{ x: 10, y: 10 }, { x: 10, y: -1 }, true],
  ])('from %j to %j moved: %s', (from, to, moved) => {
    expect(pressMoved(from, to)).toBe(moved);
  });
  it.each([['touch', true], ['pen', true], ['mouse', false], ['', false]])('a %j pointer presses long: %s', (type, long) => {
    expect(pressesLong(type)).toBe(long);
  });
});

describe('a long press on a chip', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const chip = () => {
    const onClick = vi.fn();
    const onLongPress = vi.fn();
    const onContextMenu = vi.fn();
    const { getByRole } = render(<TagChip name="alpha" selected={false} title="alpha" onClick={onClick} onLongPress={onLongPress} onContextMenu={onContextMenu} />);
    return { button: getByRole('button'), onClick, onLongPress, onContextMenu };
  };
  const down = (button: HTMLElement, pointerType: string, x = 5, y = 5) => fireEvent.pointerDown(button, { pointerType, clientX: x, clientY: y });

  it.each<[string, (b: HTMLElement) => void, boolean, number]>([
    ['held still: fires, and the click ending it does nothing', (b) => { down(b, 'touch'); vi.advanceTimersByTime(LONG_PRESS_MS); fireEvent.pointerUp(b); fireEvent.click(b); }, true, 0],
    ['let go early: a plain click', (b) => { down(b, 'touch'); vi.advanceTimersByTime(LONG_PRESS_MS - 50); fireEvent.pointerUp(b); fireEvent.click(b); }, false, 1],
    ['moved away: a scroll, no press', (b) => { down(b, 'touch'); fireEvent.pointerMove(b, { pointerType: 'touch', clientX: 40, clientY: 5 }); vi.advanceTimersByTime(LONG_PRESS_MS); fireEvent.click(b); }, false, 1],
    ['a mouse held down: a plain click', (b) => { down(b, 'mouse'); vi.advanceTimersByTime(LONG_PRESS_MS * 2); fireEvent.pointerUp(b); fireEvent.click(b); }, false, 1],
    ['cancelled by the browser: nothing', (b) => { down(b, 'touch'); fireEvent.pointerCancel(b); vi.advanceTimersByTime(LONG_PRESS_MS); }, false, 0],
  ])('%s', (_, gesture, pressed, clicks) => {
    const { button, onClick, onLongPress } = chip();
    gesture(button);
    expect(onLongPress).toHaveBeenCalledTimes(pressed ? 1 : 0);
    expect(onClick).toHaveBeenCalledTimes(clicks);
  });

  it('the browser menu of a long touch fires the press once, and its own menu stays closed', () => {
    const { button, onLongPress, onContextMenu } = chip();
    down(button, 'touch');
    vi.advanceTimersByTime(300);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    button.dispatchEvent(event);
    vi.advanceTimersByTime(LONG_PRESS_MS);
    expect(event.defaultPrevented).toBe(true);
    expect(onLongPress).toHaveBeenCalledTimes(1);
    expect(onContextMenu).not.toHaveBeenCalled();
  });

  it.each([[LONG_PRESS_MS, false], [LONG_PRESS_MS - 50, true]])('after %i ms the touch ends with its mouse events left on: %s', (held, kept) => {
    const { button } = chip();
    down(button, 'touch');
    vi.advanceTimersByTime(held);
    fireEvent.pointerUp(button);
    expect(fireEvent.touchEnd(button)).toBe(kept);
  });

  it('a right-click still opens the chip menu', () => {
    const { button, onLongPress, onContextMenu } = chip();
    fireEvent.contextMenu(button);
    expect(onContextMenu).toHaveBeenCalledTimes(1);
    expect(onLongPress).not.toHaveBeenCalled();
  });
});
