import { describe, expect, it } from 'vitest';
import { parsePreview } from './preview';

const AT = 'https://www.example.com/news/item';

describe('page preview', () => {
  it('reads the open-graph values first, resolved against the address', () => {
    const html = `<html><head><title>Plain</title>
      <meta property="og:title" content=" Big news "><meta name="twitter:title" content="Tweet">
      <meta name="description" content="Plain words"><meta property="og:description" content="">
      <meta property="og:image" content="/pic.png"><meta property="og:site_name" content="Example">
      <link rel="shortcut icon" href="icon.svg"></head></html>`;
    expect(parsePreview(html, AT)).toEqual({
      url: AT, host: 'example.com', title: 'Big news', description: 'Plain words',
      image: 'https://www.example.com/pic.png', icon: 'https://www.example.com/news/icon.svg', site: 'Example',
    });
  });

  it.each([
    ['the title element when no meta', '<title> Only title </title>', 'Only title', 'https://www.example.com/favicon.ico'],
    ['twitter title before the title element', '<meta name="twitter:title" content="T"><title>X</title><link rel="apple-touch-icon" href="/t.png">', 'T', 'https://www.example.com/t.png'],
  ])('%s', (_name, head, title, icon) => {
    const preview = parsePreview(`<html><head>${head}</head></html>`, AT);
    expect(preview?.title).toBe(title);
    expect(preview?.icon).toBe(icon);
  });

  it.each([
    ['no title at all', '<p>hello</p>'],
    ['a blank title', '<title>  </title><meta property="og:title" content=" ">'],
  ])('no preview for %s', (_name, html) => {
    expect(parsePreview(html, AT)).toBeNull();
  });
});
