import { describe, expect, it } from 'vitest';
import { accountStyleValue, applyAccountStyle, applyStyle, normalizeStyle, pickStyle, storedStyle } from './style';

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

describe('picking and keeping a style', () => {
  it.each([
    [{}, 'text', 'system', { text: 'system', font: 'system' }],
    [{ text: 'system', font: 'system' }, 'text', 'inter', {}],
    [{ text: 'system', font: 'system' }, 'text', 'fraunces', { text: 'fraunces' }],
    [{ theme: 'night' }, 'theme', '', {}],
    [{ theme: 'night', palette: 'gold' }, 'size', 'large', { theme: 'night', palette: 'gold', size: 'large' }],
    [{}, 'size', 'huge', {}],
  ] as const)('%o with %s set to %j gives %o', (current, field, value, next) => {
    expect(pickStyle(current, field, value)).toEqual(next);
  });

  it('stores what it applies, and an all-default style as an empty record and a null column', () => {
    applyStyle({ palette: 'gold', size: 'normal' } as never, document.createElement('html'));
    expect(localStorage.getItem('vell_style')).toBe('{"palette":"gold"}');
    applyStyle({}, document.createElement('html'));
    expect(localStorage.getItem('vell_style')).toBe('{}');
    expect(accountStyleValue({})).toBeNull();
    expect(accountStyleValue({ theme: 'day' })).toEqual({ theme: 'day' });
  });

  it('a stored size of huge applies the defaults', () => {
    localStorage.setItem('vell_style', '{"size":"huge","leading":"tight"}');
    const root = document.createElement('html');
    applyStyle(storedStyle(), root);
    expect(root.getAttribute('data-size')).toBe('normal');
    expect(root.getAttribute('data-leading')).toBe('tight');
  });
});

describe('the account style', () => {
  const client = (answer: { data: unknown; error: unknown }) =>
    ({ from: () => ({ select: () => ({ eq: () => ({ maybeSingle: async () => answer }) }) }) }) as never;

  it.each([
    ['no row', { data: null, error: null }, '{}', {}],
    ['a null style', { data: { style: null }, error: null }, '{}', {}],
    ['a style', { data: { style: { theme: 'night', palette: 'gold' } }, error: null }, '{"theme":"night","palette":"gold"}', { theme: 'night', palette: 'gold' }],
  ])('%s is applied and stored', async (_case, answer, stored, applied) => {
    localStorage.setItem('vell_style', '{"size":"large"}');
    expect(await applyAccountStyle(client(answer), 'me')).toEqual(applied);
    expect(localStorage.getItem('vell_style')).toBe(stored);
  });

  it('a failed read keeps the style of this device', async () => {
    localStorage.setItem('vell_style', '{"theme":"night"}');
    document.documentElement.setAttribute('data-theme', 'night');
    expect(await applyAccountStyle(client({ data: null, error: { message: 'Failed to fetch', code: '' } }), 'me')).toBeNull();
    expect(localStorage.getItem('vell_style')).toBe('{"theme":"night"}');
    expect(document.documentElement.getAttribute('data-theme')).toBe('night');
  });
});
