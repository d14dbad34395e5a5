// The web page's sign-in in headless Chromium against a local back end of its own: the page is
// built for that back end, served from a plain static server, and signs in with the code that
// the back end leaves in its outbox.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startPageHarness } from './lib/page.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const webRequire = createRequire(join(root, 'web/package.json'));

describe('signing in on the web page', () => {
  let h;
  let keys;
  let site;
  let browser;
  let backendUrl;

  before(async () => {
    h = await startPageHarness();
    ({ keys, site, browser, backendUrl } = h);
  });

  after(async () => {
    await h?.stop();
  });

  const codeFor = (address) => h.codeFor(address);

  test('by e-mail with the code from the outbox, and still signed in after a reload', async () => {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    const address = `ann+${Date.now()}@example.com`;
    await page.goto(site);
    await page.getByRole('heading', { name: 'Sign in to Vell' }).waitFor();
    await h.screenshot(page, 'signin');
    await page.getByLabel('E-mail').fill(address);
    await page.getByRole('button', { name: 'Get a code' }).click();
    await page.getByText('Code sent.').waitFor();
    await h.screenshot(page, 'signin-code-sent');
    await page.locator('#otp-code').fill(await codeFor(address));
    await page.getByRole('button', { name: 'Sign in' }).click();
    await page.getByTestId('signed-in-as').getByText(address).waitFor();
    await page.reload();
    await page.getByTestId('signed-in-as').getByText(address).waitFor();
    assert.equal(await page.getByRole('heading', { name: 'Sign in to Vell' }).count(), 0);
    await context.close();
  });

  test('a wrong code is shown as the back end words it, and the form stays', async () => {
    // Night, from the device: nobody has picked a display style before signing in.
    const context = await browser.newContext({ locale: 'en-US', colorScheme: 'dark' });
    const page = await context.newPage();
    const address = `bob+${Date.now()}@example.com`;
    await page.goto(site);
    await page.getByLabel('E-mail').fill(address);
    await page.getByRole('button', { name: 'Get a code' }).click();
    await page.getByText('Code sent.').waitFor();
    const code = await codeFor(address);
    await page.locator('#otp-code').fill(code === '000000' ? '111111' : '000000');
    await page.getByRole('button', { name: 'Sign in' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.ok((await alert.textContent()).length > 0);
    assert.equal(await page.locator('#otp-code').count(), 1);
    await h.screenshot(page, 'signin-wrong-code-night');
    await context.close();
  });

  test('offers the phone only when the back end does', async () => {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    await page.goto(site);
    const tabs = page.getByRole('tab');
    await tabs.first().waitFor();
    assert.deepEqual(await tabs.allTextContents(), ['Phone', 'E-mail']);
    assert.equal(await page.getByRole('tab', { name: 'E-mail' }).getAttribute('aria-selected'), 'true');
    await context.close();

    const without = await browser.newContext({ locale: 'en-US' });
    const other = await without.newPage();
    await other.route(`${backendUrl}/auth/v1/settings`, (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ external: { email: true, phone: false } }) }),
    );
    await other.goto(site);
    await other.getByLabel('E-mail').waitFor();
    await other.waitForTimeout(300);
    assert.equal(await other.getByRole('tab').count(), 0);
    await without.close();
  });

  // The pairing has no screen of its own yet, so the page's own modules are loaded from a dev
  // server and called in the page, with a stand-in for the program that records its commands.
  test('a pairing code sent twice makes the first one fail; the second pairs the runner, not the page', async () => {
    const { createServer: createDevServer } = await import(pathToFileURL(webRequire.resolve('vite')).href);
    Object.assign(process.env, { VITE_VELL_BACKEND_URL: backendUrl, VITE_VELL_BACKEND_KEY: keys.anon });
    const dev = await createDevServer({ root: join(root, 'web'), logLevel: 'error', server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false } });
    await dev.listen();
    const context = await browser.newContext({ locale: 'en-US' });
    try {
      const page = await context.newPage();
      await page.addInitScript(() => {
        window.__commands = [];
        window.__VELL_SHELL__ = {
          invoke: async (cmd, args) => {
            window.__commands.push({ cmd, args });
            return null;
          },
          listen: async () => () => {},
        };
      });
      await page.goto(`${dev.resolvedUrls.local[0]}index.html`);
      await page.getByRole('heading', { name: 'Sign in to Vell' }).waitFor();
      const address = `cy+${Date.now()}@example.com`;

      const call = (step, ...args) =>
        page.evaluate(async ([step, args]) => {
          const bridge = await import('/src/bridge/index.ts');
          try {
            await bridge[step](...args);
            return { ok: true };
          } catch (failure) {
            return { failed: String(failure?.message ?? failure) };
          }
        }, [step, args]);

      // A pairing never creates an account.
      const unknown = await call('sendPairingCode', 'email', address);
      assert.ok(unknown.failed, 'a pairing code was sent to an address without an account');

      await page.getByLabel('E-mail').fill(address);
      await page.getByRole('button', { name: 'Get a code' }).click();
      await page.getByText('Code sent.').waitFor();

      assert.deepEqual(await call('sendPairingCode', 'email', address), { ok: true });
      const first = await codeFor(address);
      assert.deepEqual(await call('sendPairingCode', 'email', address), { ok: true });
      const second = await codeFor(address);
      assert.notEqual(first, second);

      assert.ok((await call('pairRunner', 'email', address, first)).failed, 'the first code still paired');
      assert.equal((await page.evaluate(() => window.__commands)).filter((c) => c.cmd === 'runner_pair').length, 0);

      assert.deepEqual(await call('pairRunner', 'email', address, second), { ok: true });
      const pairs = (await page.evaluate(() => window.__commands)).filter((c) => c.cmd === 'runner_pair');
      assert.equal(pairs.length, 1);
      const { url, anonKey, refreshToken, userId } = pairs[0].args;
      assert.equal(url, backendUrl);
      assert.equal(anonKey, keys.anon);
      assert.ok(refreshToken && userId, 'runner_pair lacks the session');

      // The page itself is still signed out, on the sign-in code step.
      assert.equal(await page.evaluate(() => localStorage.getItem('vell.session')), null);
      assert.equal(await page.locator('#otp-code').count(), 1);
    } finally {
      await context.close();
      await dev.close();
    }
  });

  for (const [locale, title] of [['fr-BE', 'Se connecter à Vell'], ['nl-NL', 'Aanmelden bij Vell']]) {
    test(`speaks the browser's language: ${locale}`, async () => {
      const context = await browser.newContext({ locale });
      const page = await context.newPage();
      await page.goto(site);
      await page.getByRole('heading', { name: title }).waitFor();
      await context.close();
    });
  }

  test('shows the offline banner while the network is gone, and not once it is back', async () => {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    await page.goto(site);
    await page.getByRole('heading', { name: 'Sign in to Vell' }).waitFor();
    await context.setOffline(true);
    await page.getByRole('status').getByText('Offline · the threads kept on this device').waitFor();
    await context.setOffline(false);
    await page.getByText('Offline · the threads kept on this device').waitFor({ state: 'detached' });
    await context.close();
  });
});
