// Link previews and the page sheet on the real page in Chromium against the local back end, with
// a loopback TLS site (a self-signed certificate the profile accepts) that allows the page's
// reads by CORS: three cards for four links, the trailing link drawn as its card, and a page that
// refuses framing refused in the sheet; without the tests' setting the site is not fetched.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';
import { bubble, insert, openThread, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

let h;
let db;
let site;
let server;
const asked = [];

function selfSignedCertificate() {
  const folder = mkdtempSync(join(tmpdir(), 'vell-links-tls-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
  return { key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) };
}

const page = (title, description) => `<!doctype html><html><head><title>${title}</title>
<meta property="og:title" content="${title}"><meta property="og:description" content="${description}">
<meta property="og:site_name" content="Loopback site"></head><body style="font:16px sans-serif;padding:2rem"><h1>${title}</h1><p>${description}</p></body></html>`;

before(async () => {
  server = createServer(selfSignedCertificate(), (req, res) => {
    asked.push(req.url);
    const headers = {
      'content-type': 'text/html; charset=utf-8',
      'access-control-allow-origin': '*',
      'access-control-expose-headers': 'X-Frame-Options, Content-Security-Policy',
    };
    if (req.url === '/deny') headers['x-frame-options'] = 'DENY';
    const name = req.url.slice(1) || 'home';
    res.writeHead(200, headers);
    // The nesting page asks the sheet, once with http (ignored) and once with https, for another page.
    const ask = name === 'nest' ? `<script>parent.postMessage({ type: 'vell:open', url: 'http://127.0.0.1/x' }, '*');
      parent.postMessage({ type: 'vell:open', url: location.origin + '/beta', title: ' Nested beta ' }, '*');</script>` : '';
    res.end(page(`Page ${name}`, `What the ${name} page is about.`).replace('</body>', `${ask}</body>`));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  site = `https://127.0.0.1:${server.address().port}`;
  h = await startPageHarness();
  await h.seed();
  db = serviceClient(h);
  const { error } = await db.from('families').update({ settings: { preview_hosts: ['127.0.0.1'] } }).eq('id', ids.space);
  if (error) throw new Error(error.message);
});
after(async () => {
  db?.realtime.disconnect();
  await h?.stop();
  server?.close();
});

test('three cards for four links, a trailing link as its card, a DENY page refused in the sheet', async () => {
  const [many, report, nest] = await insert(db, 'messages', [
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text',
      body: `Sources: ${site}/alpha, ${site}/beta (and ${site}/alpha again), ${site}/gamma and ${site}/delta.` },
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `Report:\n<${site}/deny>` },
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `See ${site}/nest` },
  ]);
  // Without the test build's setting, this machine's own site is never fetched by itself.
  const plain = await h.newProfile({ viewport: { width: 1100, height: 900 }, ignoreHTTPSErrors: true });
  await h.signedIn(plain, 'owner@vell.test');
  const plainTab = await plain.newPage();
  await openThread(plainTab, h, ids.sales);
  await bubble(plainTab, report.id).locator('[data-link-card="bare"]').waitFor();
  assert.equal(await bubble(plainTab, many.id).locator('[data-link-card]').count(), 0);
  assert.deepEqual(asked, []);
  await plain.close();

  const context = await h.newProfile({ viewport: { width: 1100, height: 900 }, ignoreHTTPSErrors: true });
  await context.addInitScript(() => localStorage.setItem('vell.test.previewPrivateHosts', '1'));
  await h.signedIn(context, 'owner@vell.test');
  const tab = await context.newPage();
  await openThread(tab, h, ids.sales);

  const cards = bubble(tab, many.id).locator('[data-link-card]');
  await cards.nth(2).waitFor();
  assert.deepEqual(await cards.locator('.font-semibold').allInnerTexts(), ['Page alpha', 'Page beta', 'Page gamma']);
  assert.equal(await cards.count(), 3);
  assert.ok(!asked.includes('/delta'), 'the fourth link is not fetched');
  assert.equal(await cards.first().locator('a').getAttribute('title'), 'Open here');

  const trailing = bubble(tab, report.id);
  await trailing.locator('[data-link-card]').waitFor();
  assert.ok(!(await trailing.innerText()).includes(`${site}/deny`), 'the trailing link line is not shown as text');
  await trailing.scrollIntoViewIfNeeded();
  await h.screenshot(tab, 'links-previews');

  await trailing.locator('[data-link-card] a').click();
  const sheet = tab.getByRole('dialog', { name: 'Page deny' });
  await sheet.getByText('This page cannot be shown here.').waitFor();
  assert.equal(await sheet.locator('iframe').count(), 0);
  await h.screenshot(tab, 'links-page-sheet-refused');
  await tab.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });

  await bubble(tab, many.id).locator('[data-link-card] a').first().click();
  const framed = tab.getByRole('dialog', { name: 'Page alpha' });
  await framed.locator(`iframe[src="${site}/alpha"]`).waitFor();
  assert.match(await framed.locator('iframe').getAttribute('sandbox'), /allow-scripts/);
  await tab.frameLocator('iframe').getByRole('heading', { name: 'Page alpha' }).waitFor();
  await h.screenshot(tab, 'links-page-sheet');
  await tab.keyboard.press('Escape');
  await framed.waitFor({ state: 'detached' });

  // A framed page asks for another page: it opens over this one, and Escape closes only the top.
  await bubble(tab, nest.id).locator('[data-link-card] a').click();
  const outer = tab.getByRole('dialog', { name: 'Page nest' });
  const inner = tab.getByRole('dialog', { name: 'Nested beta' });
  await inner.locator(`iframe[src="${site}/beta"]`).waitFor();
  assert.equal(await tab.getByRole('dialog').count(), 2);
  await h.screenshot(tab, 'links-page-sheet-nested');
  await tab.keyboard.press('Escape');
  await inner.waitFor({ state: 'detached' });
  assert.equal(await outer.count(), 1);
  await context.close();
});
