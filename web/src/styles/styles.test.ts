import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const read = (name: string) => readFileSync(fileURLToPath(new URL(name, import.meta.url)), 'utf8');

const tokens = [
  'bg', 'paper', 'track', 'line', 'ink', 'ink-soft', 'ink-faint', 'brand', 'brand-soft', 'brand-deep',
  'brand-muted', 'brand-fill', 'brand-glow', 'brand-solid', 'brand-on', 'ok', 'ok-fill', 'danger',
  'danger-fill', 'band', 'band-ink', 'band-muted', 'band-line',
];

// The rule blocks of a style sheet, by selector (comments dropped).
function blocks(css: string): Map<string, string> {
  const plain = css.replace(/\/\*[\s\S]*?\*\//g, '');
  const found = new Map<string, string>();
  for (const match of plain.matchAll(/([^{}]+)\{([^{}]*)\}/g)) found.set(match[1].trim(), match[2]);
  return found;
}

describe('display style variables', () => {
  const palette = blocks(read('./palette.css'));
  const selectors = [
    ':root',
    ':root[data-palette="gold"]',
    ':root[data-theme="night"]',
    ':root[data-theme="night"][data-palette="gold"]',
    ':root:not([data-theme])',
    ':root:not([data-theme])[data-palette="gold"]',
  ];

  it.each(selectors)('%s sets every colour token', (selector) => {
    const body = palette.get(selector);
    expect(body).toBeDefined();
    for (const token of tokens) expect(body).toMatch(new RegExp(`--${token}:\\s*[^;]+;`));
  });

  it('follows the device only when the root names no theme', () => {
    const css = read('./palette.css');
    expect(css).toMatch(/@media \(prefers-color-scheme: dark\)\s*\{\s*:root:not\(\[data-theme\]\)/);
  });

  it('exposes every token as a utility colour', () => {
    const css = read('./index.css');
    for (const token of tokens) expect(css).toContain(`--color-${token}: var(--${token});`);
  });
});

describe('font faces', () => {
  const faces = [...read('./fonts.css').matchAll(/@font-face\s*\{([^}]*)\}/g)].map((m) => m[1]);
  const range =
    'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+2000-206F, U+2122, U+2191, U+2193, U+2212, U+2215';

  it('declares Fraunces and Inter as variable woff2 faces over the Latin range', () => {
    expect(faces.map((face) => face.match(/font-family:\s*"([^"]+)"/)?.[1])).toEqual(['Fraunces', 'Inter']);
    for (const face of faces) {
      expect(face).toContain('font-weight: 100 900;');
      expect(face).toContain('font-style: normal;');
      expect(face).toContain('font-display: swap;');
      expect(face).toContain('format("woff2")');
      expect(face).toContain(`unicode-range: ${range};`);
    }
  });
});
