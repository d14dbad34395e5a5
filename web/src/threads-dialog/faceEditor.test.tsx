import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { en } from '../texts/en';
import { FaceEditor } from './FaceEditor';

afterEach(cleanup);

describe('the face colours', () => {
  it('are one Tab stop, walked and chosen by the arrows, round at the ends', () => {
    const onChange = vi.fn();
    render(<FaceEditor face={{ kind: 'icon', icon: 'heart', tone: 'primary' }} title="Sales" onChange={onChange} texts={en} />);
    const radios = () => screen.getAllByRole('radio');
    expect(radios().map((r) => r.tabIndex).filter((t) => t === 0)).toHaveLength(1);
    const first = radios().find((r) => r.getAttribute('aria-checked') === 'true')!;
    expect(radios().indexOf(first)).toBe(0);
    first.focus();
    fireEvent.keyDown(first, { key: 'ArrowRight' });
    expect(radios()[1].getAttribute('aria-checked')).toBe('true');
    expect(document.activeElement).toBe(radios()[1]);
    expect(onChange).toHaveBeenLastCalledWith(expect.objectContaining({ kind: 'icon', icon: 'heart', tone: radios()[1].dataset.tone }));
    fireEvent.keyDown(radios()[1], { key: 'ArrowLeft' });
    fireEvent.keyDown(radios()[0], { key: 'ArrowUp' });
    expect(document.activeElement).toBe(radios().at(-1));
    expect(radios().at(-1)!.tabIndex).toBe(0);
  });
});

describe('the face icons', () => {
  it('are one Tab stop on the chosen icon, walked by the arrows along and across the grid, stopping at its edges', () => {
    render(<FaceEditor face={{ kind: 'icon', icon: 'star', tone: 'primary' }} title="Sales" onChange={() => {}} texts={en} />);
    const icons = () => screen.getAllByRole('button', { name: /^Icons \d+$/ });
    expect(icons().filter((b) => b.tabIndex === 0).map((b) => b.getAttribute('aria-label'))).toEqual(['Icons 2']);
    icons()[1].focus();
    const steps: [string, string][] = [['ArrowDown', 'Icons 10'], ['ArrowRight', 'Icons 11'], ['ArrowUp', 'Icons 3'], ['ArrowUp', 'Icons 3'], ['ArrowLeft', 'Icons 2']];
    for (const [key, name] of steps) {
      fireEvent.keyDown(document.activeElement!, { key });
      expect(document.activeElement?.getAttribute('aria-label')).toBe(name);
    }
    expect(icons().filter((b) => b.tabIndex === 0)).toHaveLength(1);
  });
});
