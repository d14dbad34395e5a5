import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../test/fakeShell';
import { parsePreview, previewOf } from './preview';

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

describe('a preview read in the program', () => {
  afterEach(() => {
    removeFakeShell();
    vi.unstubAllEnvs();
    localStorage.clear();
  });

  // The test build's setting lets the tests preview this machine's own sites; nothing else does.
  it.each([
    ['a release build', '', '1', true],
    ['the test build, setting off', '1', null, true],
    ['the test build, setting on', '1', '1', false],
  ])('%s asks for public addresses only: %s', async (_, testBuild, setting, publicOnly) => {
    vi.stubEnv('VITE_VELL_TEST_BUILD', testBuild);
    if (setting) localStorage.setItem('vell.test.previewPrivateHosts', setting);
    const shell = installFakeShell({
      'plugin:http|fetch': 7,
      'plugin:http|fetch_send': { status: 200, statusText: 'OK', url: 'https://news.example/a', headers: [['content-type', 'text/html']], rid: 8 },
      'plugin:http|fetch_read_body': btoa('<title>News</title>'),
    });
    const address = `https://news.example/${testBuild}-${setting}`;
    expect((await previewOf(address))?.title).toBe('News');
    const config = (shell.invoke.mock.calls[0][1] as { clientConfig: Record<string, unknown> }).clientConfig;
    expect(config.url).toBe(address);
    expect(config.publicOnly === true).toBe(publicOnly);
  });
});
