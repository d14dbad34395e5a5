// Page windows in the real program: an https page of another site opens in a window of its
// own, titled by its host until the page has a title; a second page of the site reuses that
// window; the site's page gets no script interface and no command.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { appOrigin, launch, waitFor } from './lib/harness.mjs';

// A local https site with a certificate of its own; the session accepts it.
async function startSite() {
  const folder = mkdtempSync(join(tmpdir(), 'vell-e2e-site-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')],
  { stdio: 'ignore' });
  const server = createServer({ key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) },
    (request, response) => {
      const title = request.url === '/blank' ? '   ' : `Portal ${request.url.slice(1)}`;
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><title>${title}</title><p>${request.url}</p>`);
    });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    origin: `https://localhost:${server.address().port}`,
    stop: () => { server.close(); rmSync(folder, { recursive: true, force: true }); },
  };
}

// The top-level X windows: id, title and inner size.
function xWindows(display) {
  const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', display]).toString();
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "(.*)": \("vell" "Vell"\)\s+(\d+)x(\d+)/gm)].map(
    ([, id, title, width, height]) => ({ id, title, width: Number(width), height: Number(height) }));
}

describe('page windows', () => {
  let program;
  let page;
  let site;
  const pageWindows = () => xWindows(program.display).filter((w) => w.width === 560 && w.height === 780);

  before(async () => {
    site = await startSite();
    program = await launch({ capabilities: { acceptInsecureCerts: true } });
    page = await program.appWindow();
  });
  after(async () => {
    await program?.stop();
    site?.stop();
  });

  // Switches to the window showing `url` and back to the app window when `look` is done.
  async function inWindowAt(url, look) {
    const app = await page.current();
    await page.windowAt(url);
    await waitFor(() => page.execute(() => document.readyState === 'complete'), { what: `${url} to load` });
    try {
      return await look();
    } finally {
      await page.switchTo(app);
    }
  }

  test('refuses addresses that are not https pages with the parser\'s or its own text', async () => {
    assert.deepEqual(await page.invoke('page_open', { url: 'http://localhost/' }), {
      ok: false, value: 'only https pages open in a window',
    });
    assert.deepEqual(await page.invoke('page_open', { url: 'localhost/page' }), {
      ok: false, value: 'relative URL without a base',
    });
    assert.equal(pageWindows().length, 0);
  });

  test('opens an https page in a window of its own, titled by its host while the page has no title', async () => {
    assert.deepEqual(await page.invoke('page_open', { url: `  ${site.origin}/blank  ` }), { ok: true, value: null });
    await inWindowAt(`${site.origin}/blank`, async () => {});
    await waitFor(() => pageWindows().length === 1, { what: 'the page window' });
    assert.deepEqual(pageWindows().map((w) => w.title), ['localhost']);
  });

  test('a second page of the site reuses its window, brings it forward and takes the page\'s title', async () => {
    const [before] = pageWindows();
    // A new app window takes the focus away from the page window.
    const appWindows = () => xWindows(program.display).filter((w) => w.width === 1100).length;
    const appWindowsBefore = appWindows();
    assert.deepEqual(await page.invoke('window_open', { thread: null }), { ok: true, value: null });
    await waitFor(() => appWindows() > appWindowsBefore, { what: 'a second app window' });
    await waitFor(() => inWindowAt(`${site.origin}/blank`, () => page.execute(() => !document.hasFocus())),
      { what: 'the page window to lose the focus' });
    assert.deepEqual(await page.invoke('page_open', { url: `${site.origin.replace('localhost', 'LOCALHOST')}/second` }), {
      ok: true, value: null,
    });
    const focused = await inWindowAt(`${site.origin}/second`, () => page.execute(() => document.hasFocus()));
    assert.equal(focused, true);
    await waitFor(() => pageWindows()[0]?.title === 'Portal second', { what: 'the page title' });
    assert.deepEqual(pageWindows().map((w) => w.id), [before.id]);
  });

  test('the site gets no script interface and every command it sends is refused', async () => {
    const seen = await inWindowAt(`${site.origin}/second`, () => page.executeAsync(async () => {
      const channel = window.webkit?.messageHandlers?.vell;
      const answer = channel
        ? await channel.postMessage({ cmd: 'page_hosts', args: '{}' }).then((a) => JSON.parse(a), (e) => ({ thrown: String(e) }))
        : 'no channel';
      return { shell: typeof window.__VELL_SHELL__, answer };
    }));
    assert.equal(seen.shell, 'undefined');
    if (seen.answer !== 'no channel') {
      assert.deepEqual(seen.answer, { ok: false, value: 'Command page_hosts not allowed by ACL' });
    }
    assert.equal(await page.url(), `${appOrigin}/index.html`);
  });

  test('a page window losing the focus saves the app windows\' layout, in which it has no entry', async () => {
    const layoutFile = join(program.home, '.config', 'app.vell.desktop', 'windows.json');
    const focus = (id) => execFileSync('xdotool', ['windowfocus', '--sync', id], {
      env: { ...process.env, DISPLAY: program.display },
    });
    const [pageWindow] = pageWindows();
    const [appWindow] = xWindows(program.display).filter((w) => w.width === 1100);
    // The app window's own focus loss saves too; it must be over before the file goes.
    focus(pageWindow.id);
    await sleep(500);
    rmSync(layoutFile);
    focus(appWindow.id);
    const layout = await waitFor(() => existsSync(layoutFile) && JSON.parse(readFileSync(layoutFile, 'utf8')), {
      what: 'windows.json to be saved',
    });
    assert.deepEqual(layout.open.map((saved) => saved.label), ['vell-1', 'vell-2']);
    assert.equal(layout.last, null);
  });
});
