import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MessageMenu } from './MessageMenu';

afterEach(cleanup);

describe('the message menu', () => {
  it('on Escape closes itself only, not the sheet it sits in', () => {
    const sheetKeys = vi.fn();
    const onClose = vi.fn();
    render(
      <div onKeyDown={(event) => sheetKeys(event.key)}>
        <MessageMenu at={{ x: 10, y: 10 }} label="Ada" reactions={null} onClose={onClose} entries={[{ key: 'copy', label: 'Copy', run: () => {} }]} />
      </div>,
    );
    const item = screen.getByRole('menuitem', { name: 'Copy' });
    expect(document.activeElement).toBe(item);
    fireEvent.keyDown(item, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
    expect(sheetKeys).not.toHaveBeenCalled();
  });

  it('takes letters to its entries, while the arrows also walk the reactions above them', () => {
    const entries = ['Reply', 'Copy', 'Copy link', 'Remind me'].map((label) => ({ key: label, label, run: () => {} }));
    render(<MessageMenu at={{ x: 10, y: 10 }} label="Ada" reactions={{ given: [], toggle: () => {} }} onClose={() => {}} entries={entries} />);
    const name = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;
    expect(name()).toBe('👍');
    fireEvent.keyDown(document.activeElement!, { key: 'r' });
    expect(name()).toBe('Reply');
    fireEvent.keyDown(document.activeElement!, { key: 'r' });
    expect(name()).toBe('Remind me');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
    expect(name()).toBe('👍');
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(name()).toBe('Remind me');
  });

  it('stands wholly inside the window once its real height is known', () => {
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ x: 0, y: 0, left: 0, top: 0, right: 240, bottom: 420, width: 240, height: 420, toJSON: () => ({}) });
    try {
      const entries = ['Reply', 'Forward to...', 'Move to...', 'Copy', 'Full screen', 'Archive', 'Delete...'].map((label) => ({ key: label, label, run: () => {} }));
      render(<MessageMenu at={{ x: 360, y: window.innerHeight - 20 }} label="Ada" reactions={{ given: [], toggle: () => {} }} onClose={() => {}} entries={entries} />);
      const menu = screen.getByRole('menu', { name: 'Ada' });
      expect(parseFloat(menu.style.top) + 420).toBe(window.innerHeight - 8);
    } finally {
      rect.mockRestore();
    }
  });
});
