import { describe, expect, it } from 'vitest';
import { applyStyle, normalizeStyle, storedStyle } from './style';

describe('the display style at start', () => {
  it('keeps only known, non-default values', () => {
    expect(normalizeStyle({ font: 'system', text: 'inter', theme: 'night', palette: 'pink', size: 3 })).toEqual({ font: 'system', theme: 'night' });
    expect(normalizeStyle('nonsense')).toEqual({});
  });

  it('writes every attribute out, and data-theme only for day or night', () => {
    const root = document.createElement('html');
    applyStyle({ theme: 'day', leading: 'relaxed' }, root);
    expect(root.getAttribute('data-theme')).toBe('day');
    expect(root.getAttribute('data-leading')).toBe('relaxed');
    expect(root.getAttribute('data-font')).toBe('editorial');
    expect(root.getAttribute('data-palette')).toBe('cobalt');
    applyStyle({}, root);
    expect(root.hasAttribute('data-theme')).toBe(false);
  });

  it('reads an unreadable stored style as none', () => {
    localStorage.setItem('vell_style', '{oops');
    expect(storedStyle()).toEqual({});
    localStorage.setItem('vell_style', '{"palette":"gold"}');
    expect(storedStyle()).toEqual({ palette: 'gold' });
    localStorage.clear();
  });
});
