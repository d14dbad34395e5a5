import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ContextMenu, type MenuItem } from './ContextMenu';
import { useMenuKeys } from './useMenuKeys';
import { keptInside, menuPosition } from './placement';

afterEach(cleanup);

function Opener({ items, title }: { items: MenuItem[]; title?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open
      </button>
      {open ? <ContextMenu point={{ x: 10, y: 10 }} items={items} title={title} close={() => setOpen(false)} /> : null}
    </>
  );
}

describe('ContextMenu', () => {
  it('moves with the arrows, runs an item on Enter, and gives the focus back', () => {
    const chosen = vi.fn();
    render(<Opener items={[{ label: 'One', action: () => chosen('one') }, { label: 'Two', action: () => chosen('two') }]} />);
    const opener = screen.getByRole('button', { name: 'open' });
    opener.focus();
    fireEvent.click(opener);
    const items = screen.getAllByRole('menuitem');
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[1]);
    fireEvent.keyDown(items[1], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0], { key: 'ArrowUp' });
    fireEvent.click(document.activeElement!);
    expect(chosen).toHaveBeenCalledWith('two');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('closes on Escape and on a press outside, without running anything', () => {
    const chosen = vi.fn();
    render(<Opener items={[{ label: 'One', action: chosen }]} />);
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(chosen).not.toHaveBeenCalled();
  });

  it('shows radio items with their checked state and badges', () => {
    render(<Opener items={[{ label: 'Home', checked: true, action: () => {} }, { label: 'Work', checked: false, badge: 150, action: () => {} }, { label: 'New space', separated: true, action: () => {} }]} />);
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const radios = screen.getAllByRole('menuitemradio');
    expect(radios.map((r) => r.getAttribute('aria-checked'))).toEqual(['true', 'false']);
    expect(radios[1].textContent).toContain('99+');
    expect(screen.getAllByRole('menuitem').map((i) => i.textContent)).toEqual(['New space']);
  });

  it('on Escape closes itself only, not the dialog it was opened from', () => {
    const dialogKeys = vi.fn();
    render(<div onKeyDown={(event) => dialogKeys(event.key)}><Opener items={[{ label: 'One', action: () => {} }]} /></div>);
    const opener = screen.getByRole('button', { name: 'open' });
    opener.focus();
    fireEvent.click(opener);
    fireEvent.keyDown(screen.getByRole('menuitem'), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(dialogKeys).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(opener);
  });

  it('lights one item at a time: the pointer takes the focus from the arrows, a finger does not', () => {
    render(<Opener items={['One', 'Two', 'Three'].map((label) => ({ label, action: () => {} }))} />);
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const items = screen.getAllByRole('menuitem');
    fireEvent.pointerMove(items[2], { pointerType: 'mouse' });
    expect(document.activeElement).toBe(items[2]);
    fireEvent.keyDown(items[2], { key: 'ArrowUp' });
    expect(document.activeElement).toBe(items[1]);
    fireEvent.pointerMove(items[0], { pointerType: 'touch' });
    expect(document.activeElement).toBe(items[1]);
    // Only focus lights an item, so the pointer resting elsewhere lights nothing more.
    expect(items.every((item) => !item.className.includes('hover:'))).toBe(true);
  });

  it('moves the focus to an item by typed letters, and Space typed within a prefix does not press the item', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      const chosen = vi.fn();
      render(<Opener items={['Home', 'Work', 'Wedding', 'New space'].map((label) => ({ label, checked: label === 'Home' ? true : undefined, action: () => chosen(label) }))} />);
      fireEvent.click(screen.getByRole('button', { name: 'open' }));
      // Each key with the pause before it.
      const typed = ([key, pause]: [string, number]) => {
        vi.setSystemTime(Date.now() + pause);
        fireEvent.keyDown(document.activeElement!, { key });
        return document.activeElement?.textContent;
      };
      expect(([['w', 0], ['w', 100], ['w', 100], ['n', 600], ['e', 100], ['w', 100], ['z', 600], ['w', 600]] as [string, number][]).map(typed))
        .toEqual(['Work', 'Wedding', 'Work', 'New space', 'New space', 'New space', 'New space', 'Work']);
      // Still typing: the Space adds to the prefix instead of pressing the item.
      expect(fireEvent.keyDown(document.activeElement!, { key: ' ' })).toBe(false);
      expect(document.activeElement?.textContent).toBe('Work');
      expect(fireEvent.keyDown(document.activeElement!, { key: 'Home' })).toBe(false);
      expect(document.activeElement?.textContent).toBe('Home');
      expect(chosen).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});

function KeyedMenu({ close }: { close: () => void }) {
  const onKeyDown = useMenuKeys({ close });
  return (
    <div role="menu" onKeyDown={onKeyDown}>
      {['Copy', 'Cut', 'Crop', 'Close'].map((label) => (
        <button key={label} type="button" role="menuitem" disabled={label === 'Cut'} aria-disabled={label === 'Crop' || undefined}>{label}</button>
      ))}
      <input aria-label="Find" />
    </div>
  );
}

describe('useMenuKeys', () => {
  it('skips disabled items with letters and arrows, and leaves a text field inside its own keys', () => {
    const close = vi.fn();
    render(<KeyedMenu close={close} />);
    const [copy, , , shut] = screen.getAllByRole('menuitem');
    copy.focus();
    fireEvent.keyDown(copy, { key: 'c' });
    expect(document.activeElement).toBe(shut);
    fireEvent.keyDown(shut, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(copy);
    fireEvent.keyDown(copy, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(shut);
    const field = screen.getByRole('textbox', { name: 'Find' });
    field.focus();
    expect(['c', ' ', 'Home', 'End'].map((key) => fireEvent.keyDown(field, { key }))).toEqual([true, true, true, true]);
    expect(document.activeElement).toBe(field);
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(close).toHaveBeenCalledOnce();
  });

  it('starts afresh after a pause between letters', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      render(<KeyedMenu close={() => {}} />);
      const [copy, , , shut] = screen.getAllByRole('menuitem');
      copy.focus();
      fireEvent.keyDown(copy, { key: 'c' });
      fireEvent.keyDown(document.activeElement!, { key: 'l' });
      expect(document.activeElement).toBe(shut);
      vi.setSystemTime(Date.now() + 600);
      fireEvent.keyDown(shut, { key: 'c' });
      expect(document.activeElement).toBe(copy);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('menuPosition', () => {
  const viewport = { width: 1000, height: 600 };
  it.each([
    [{ x: 2, y: 100 }, 3, { x: 8, y: 100 }],
    [{ x: 900, y: 100 }, 3, { x: 780, y: 100 }],
    [{ x: 300, y: 550 }, 3, { x: 300, y: 600 - (3 * 40 + 16) }],
    [{ x: 300, y: 100 }, 30, { x: 300, y: 8 }],
  ])('%j with %i items stands at %j', (point, items, at) => {
    expect(menuPosition(point, items, viewport)).toEqual(at);
  });
});

describe('keptInside', () => {
  const viewport = { width: 1100, height: 735 };
  it.each([
    ['fits where it opens', { x: 360, y: 100 }, { width: 240, height: 360 }, { x: 360, y: 100 }],
    ['taller than the room below: raised to end 8 px above the bottom', { x: 360, y: 395 }, { width: 240, height: 360 }, { x: 360, y: 367 }],
    ['wider than the room on the right: moved left', { x: 1000, y: 100 }, { width: 240, height: 100 }, { x: 852, y: 100 }],
    ['larger than the window: its top left corner stays in', { x: 300, y: 300 }, { width: 2000, height: 900 }, { x: 8, y: 8 }],
    ['opened past the top left corner: moved in', { x: -20, y: -5 }, { width: 100, height: 100 }, { x: 8, y: 8 }],
  ])('%s', (_, at, size, expected) => {
    expect(keptInside(at, size, viewport)).toEqual(expected);
  });
});

describe('a menu taller than its guess', () => {
  it('is raised until its last item is inside the window', () => {
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ x: 0, y: 0, left: 0, top: 0, right: 240, bottom: 500, width: 240, height: 500, toJSON: () => ({}) });
    try {
      const items = Array.from({ length: 3 }, (_, i) => ({ label: `Item ${i}`, action: () => {} }));
      render(<ContextMenu point={{ x: 20, y: window.innerHeight - 50 }} items={items} close={() => {}} />);
      const box = screen.getByRole('menu').parentElement!;
      expect(parseFloat(box.style.top)).toBe(window.innerHeight - 500 - 8);
    } finally {
      rect.mockRestore();
    }
  });
});
