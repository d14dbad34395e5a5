import { beforeAll, describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { agent } from '../test/records';
import { mentionTargets, pillSet } from '../pills/pills';
import { fetchMarkdown, RichText } from './RichText';

const draw = (text: string, markdown = true) => render(<RichText text={text} markdown={markdown} pills={pillSet(mentionTargets([agent({ id: 'bruno', handle: 'bruno', first_name: 'Bruno' })], []))} />).container;

// The markdown code is a chunk of its own; a thread view fetches it before its messages draw.
beforeAll(() => fetchMarkdown());

describe('message text', () => {
  it.each([
    ['<img src=x onerror="window.ran=1">'],
    ['before <script>window.ran=1</script> after'],
    ['<iframe src="javascript:alert(1)"></iframe>'],
  ])('raw HTML %j shows as text and makes no element', (html) => {
    const box = draw(html);
    expect(box.querySelector('img, script, iframe')).toBeNull();
    expect(box.textContent).toContain(html.includes('<script') ? '<script>' : html.slice(0, 8));
  });

  it.each([
    ['[x](javascript:alert(1))', null], ['[x](data:text/html,hi)', null], ['[call](tel:+32470123456)', 'tel:+32470123456'],
    ['[mail](mailto:a@b.c)', 'mailto:a@b.c'], ['[site](https://example.com)', 'https://example.com'],
  ])('the link of %j keeps %s', (text, href) => {
    const link = draw(text).querySelector('a');
    expect(link?.getAttribute('href') ?? null).toBe(href);
  });

  it('draws pills, telephone links and identifiers, not inside code', () => {
    const box = draw('Ask @bruno on +32 470 12 34 56 about user_id, not `@bruno`');
    expect(box.querySelectorAll('[data-pill-kind="agent"]')).toHaveLength(1);
    expect(box.querySelector('a[href="tel:+32470123456"]')).not.toBeNull();
    expect([...box.querySelectorAll('code')].map((c) => c.textContent)).toEqual(['user_id', '@bruno']);
  });

  it('sets a signature apart and draws no image', () => {
    const box = draw('Done ![pic](https://x.example/p.png)\n\n— Ada');
    expect(box.querySelector('img')).toBeNull();
    expect(box.lastElementChild?.textContent).toBe('— Ada');
  });

  it('plain text keeps its line breaks, links and pills', () => {
    const box = draw('hi @bruno\nsee https://x.example', false);
    expect(box.querySelector('[data-pill-kind="agent"]')?.textContent).toBe('@bruno');
    expect(box.querySelector('a')?.getAttribute('href')).toBe('https://x.example');
  });

  it('emoji alone are drawn large, labelled with the text', () => {
    expect(draw('👍👍').querySelector('[role="img"]')?.getAttribute('aria-label')).toBe('👍👍');
    expect(draw('👍 ok').querySelector('[role="img"]')).toBeNull();
  });
});
