// The real program in a real window: its page comes from the embedded assets, its script calls
// commands, other origins are refused, and closing the last window ends it with exit code 0.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, root, appOrigin, waitFor } from './lib/harness.mjs';

describe('the program at start', () => {
  let program;
  let page;
  before(async () => {
    program = await launch();
    page = await program.appWindow();
  });
  after(() => program?.stop());

  test('opens its first app window on the embedded page', async () => {
    assert.equal(await page.url(), `${appOrigin}/index.html`);
    assert.equal(await page.title(), 'Vell');
    assert.equal(await page.execute(() => document.getElementById('root') !== null), true);
  });

  test('serves index.html byte for byte as the web build wrote it', async () => {
    const served = await page.executeAsync(async () => {
      const response = await fetch('/index.html');
      return { status: response.status, bytes: Array.from(new Uint8Array(await response.arrayBuffer())) };
    });
    assert.equal(served.status, 200);
    assert.deepEqual(Buffer.from(served.bytes), readFileSync(join(root, 'web/dist/index.html')));
  });

  test('answers each file with the content type of its extension', async () => {
    const assets = readdirSync(join(root, 'web/dist/assets'));
    const first = (extension) => `/assets/${assets.find((name) => name.endsWith(extension))}`;
    const expected = {
      '/index.html': 'text/html; charset=utf-8',
      [first('.js')]: 'text/javascript; charset=utf-8',
      [first('.css')]: 'text/css; charset=utf-8',
      [first('.svg')]: 'image/svg+xml',
      [first('.woff2')]: 'font/woff2',
    };
    const served = await page.executeAsync(async (paths) => {
      const types = {};
      for (const path of paths) types[path] = (await fetch(path)).headers.get('content-type');
      return types;
    }, Object.keys(expected));
    assert.deepEqual(served, expected);
  });

  test('shows index.html as the web build wrote it', async () => {
    // The table holds the file byte for byte (a native test checks that); here the page the
    // window shows must be that file: same head, in the same order, same body.
    const built = readFileSync(join(root, 'web/dist/index.html'), 'utf8');
    const same = await page.execute((built) => {
      const parsed = new DOMParser().parseFromString(built, 'text/html');
      const describe = (element) => element.tagName + JSON.stringify(Array.from(element.attributes, (a) => [a.name, a.value]));
      const expected = Array.from(parsed.head.children, describe);
      const shown = Array.from(document.head.children, describe).slice(0, expected.length);
      return {
        head: JSON.stringify(shown) === JSON.stringify(expected),
        lang: document.documentElement.lang === parsed.documentElement.lang,
        body: document.body.className === parsed.body.className,
        charset: document.characterSet,
      };
    }, built);
    assert.deepEqual(same, { head: true, lang: true, body: true, charset: 'UTF-8' });
  });

  test('runs its module scripts from the app origin and has no inline script', async () => {
    const scripts = await page.execute(() =>
      Array.from(document.scripts, (script) => ({ src: script.src, inline: script.textContent.trim().length > 0 })));
    assert.ok(scripts.length > 0);
    for (const script of scripts) {
      assert.equal(script.inline, false);
      assert.ok(script.src.startsWith(`${appOrigin}/assets/`), script.src);
    }
    // A module script runs only when served as JavaScript: the application mounts into "root".
    await waitFor(() => page.execute(() => document.getElementById('root').childElementCount > 0), {
      what: 'the application to mount',
    });
  });

  test('serves the page with a policy that lets only its own scripts run', async () => {
    const seen = await page.executeAsync(async () => {
      const violation = new Promise((done) => document.addEventListener('securitypolicyviolation', done, { once: true }));
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.body.append(script);
      const event = await Promise.race([violation, new Promise((done) => setTimeout(done, 2000))]);
      script.remove();
      return { ran: window.__inlineRan === true, policy: event?.originalPolicy ?? null };
    });
    assert.deepEqual(seen, { ran: false, policy: "script-src 'self'; object-src 'none'; base-uri 'none'" });
  });

  test('the page calls a command and gets its answer', async () => {
    assert.deepEqual(await page.invoke('window_is_lead', {}), { ok: true, value: true });
  });

  test('a name the dispatcher does not handle is answered as not found', async () => {
    assert.deepEqual(await page.invoke('Window_is_lead', {}), { ok: false, value: 'Command Window_is_lead not found' });
    assert.deepEqual(await page.invoke('tamo_save_keys', { url: 'u', anonKey: 'a', email: 'e', password: 'p' }), {
      ok: false,
      value: 'Command tamo_save_keys not found',
    });
  });

  test('a page of another origin gets no script interface and every command is refused', async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end('<!doctype html><title>elsewhere</title><p>elsewhere</p>');
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const address = `http://127.0.0.1:${server.address().port}/`;
    const appHandle = await page.current();
    // The driver's own window may go anywhere; app windows never leave the app origin.
    const other = (await page.handles()).find((handle) => handle !== appHandle);
    await page.switchTo(other);
    try {
      await page.navigate(address);
      await waitFor(async () => (await page.url()) === address, { what: 'the other page' });
      assert.equal(await page.execute(() => typeof window.__VELL_SHELL__), 'undefined');
      // Straight to the channel, as a hostile page would, with and without a guessed key.
      const answers = await page.executeAsync(async () => {
        const channel = window.webkit?.messageHandlers?.vell;
        if (!channel) return 'no channel';
        // The reply is the JSON text of {ok, value}.
        const call = (message) => channel.postMessage(message).then((answer) => JSON.parse(answer), (error) => ({ thrown: String(error) }));
        return Promise.all([
          call({ cmd: 'window_is_lead', args: '{}' }),
          call({ cmd: 'runner_status', args: '{}', key: 'guess' }),
          call({ cmd: 'plugin:window|set_badge_count', args: '{"value":3}' }),
        ]);
      });
      // The channel lives in a script world of the app page's own: no other page reaches it.
      assert.equal(answers, 'no channel');
    } finally {
      server.close();
      await page.switchTo(appHandle);
    }
  });
});

describe('the program at its end', () => {
  test('ends with exit code 0 when its last window closes', async () => {
    const program = await launch();
    try {
      const session = await program.appWindow();
      for (const handle of await session.handles()) {
        await session.switchTo(handle);
        await session.closeWindow().catch(() => {});
      }
      assert.equal(await program.exited(), 0);
    } finally {
      await program.stop();
    }
  });
});
