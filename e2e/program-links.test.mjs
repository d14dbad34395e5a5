// Links, sheets and attachments in the real program under Xvfb. Another site's page is served on
// loopback over TLS behind a loopback proxy that stands in for the internet, under a public name
// and without CORS: only the program's own HTTP client can read it, so its card shows that the
// preview came through the native plug-in. A page opens in a window of its own; a page sheet, a
// picture and a media sheet are shown over the thread.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { hostname, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { root } from './lib/page.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { htmlPage, startSiteProxy, startTlsSite } from './lib/tls-site.mjs';
import { insert, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const name = 'news.vell-e2e.example';
// A name of this machine from its hosts file (its own name, say): the page cannot tell it from a
// public host, yet the resolver answers it with a loopback address.
const ownHost = readFileSync('/etc/hosts', 'utf8').split('\n').map((line) => line.replace(/#.*/, '').trim().split(/\s+/))
  .flatMap(([address, ...names]) => (/^127\./.test(address ?? '') ? names.map((n) => ({ address, name: n })) : []))
  .find(({ name: n }) => n && n !== 'localhost' && !n.endsWith('.localhost') && n === hostname())
  ?? null;
const ownName = ownHost?.name ?? 'no-loopback-name';
const png = readFileSync(join(root, 'backend/seed/storage/attachments', ids.owner, '5a000000-0000-4000-8000-000000000002.png'));

const pageOf = (title, description) => htmlPage(title, `<p>${description}</p>`)
  .replace('<meta property="og:site_name"', `<meta property="og:description" content="${description}"><meta property="og:image" content="/banner.png"><meta property="og:site_name"`);

describe('links in the program', () => {
  let backend, site, inside, proxy, program, page, db, certificates;
  let origin, movedTo;
  const inThread = (fn, ...args) => page.execute(fn, ...args);

  before(async () => {
    site = await startTlsSite((path) => ({
      '/launch': { type: 'text/html; charset=utf-8', body: pageOf('Launch day', 'Everything about the launch, in one page.') },
      '/story': { type: 'text/html; charset=utf-8', body: pageOf('The chair story', 'How the oak chair was made.') },
      '/moved': { status: 302, type: 'text/html', body: '', headers: { location: movedTo } },
      '/banner.png': { type: 'image/png', body: png },
    })[path] ?? null, { name, cors: false });
    inside = await startTlsSite((path) => (path === '/inside' ? { type: 'text/html; charset=utf-8', body: pageOf('Inside', 'Only for this machine.') } : null),
      { name: ownName, cors: false, address: ownHost?.address ?? '127.0.0.1' });
    movedTo = `https://${ownName}:${inside.port}/inside`;
    proxy = await startSiteProxy(name, site.port);
    origin = `https://${name}:${site.port}`;
    certificates = mkdtempSync(join(tmpdir(), 'vell-e2e-cas-'));
    writeFileSync(join(certificates, 'bundle.pem'), readFileSync(site.certificate, 'utf8') + readFileSync(inside.certificate, 'utf8'));
    backend = await startProgramBackend();
    db = serviceClient({ backendUrl: backend.url, keys: backend.keys });
    program = await launch({
      capabilities: { acceptInsecureCerts: true },
      // This machine's own name is reached directly, as a name the resolver answers with a local address.
      env: { CURL_CA_BUNDLE: join(certificates, 'bundle.pem'), https_proxy: proxy.url, HTTPS_PROXY: proxy.url,
        no_proxy: `127.0.0.1,localhost,${ownName}`, NO_PROXY: `127.0.0.1,localhost,${ownName}` },
    });
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => inThread((id) => !!document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`), ids.sales),
      { what: 'the Sales group in the sidebar', timeout: 30_000 });
  });

  after(async () => {
    db?.realtime.disconnect();
    await program?.stop();
    await backend?.stop();
    proxy?.close();
    site?.close();
    inside?.close();
    if (certificates) rmSync(certificates, { recursive: true, force: true });
  });

  const openSales = () => inThread((id) => document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`).click(), ids.sales);

  test('a link preview is read through the program\'s own HTTP client', async () => {
    const [message] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text',
      body: `The launch: ${origin}/launch — and the story:\n${origin}/story` }]);
    await openSales();
    await waitFor(() => inThread((id) => document.querySelectorAll(`[data-message-id="${id}"] [data-link-card="preview"]`).length === 2, message.id),
      { what: 'two preview cards', timeout: 30_000 });
    const titles = await inThread((id) => [...document.querySelectorAll(`[data-message-id="${id}"] [data-link-card="preview"] .font-semibold`)].map((e) => e.textContent), message.id);
    assert.deepEqual(titles, ['Launch day', 'The chair story']);
    // The site allows no other origin to read it and was reached only through the proxy: the
    // reads came from the native client, not from the page's engine.
    const read = site.requests.find((r) => r.path === '/launch');
    assert.equal(read.headers.accept, 'text/html,application/xhtml+xml');
    assert.equal(read.headers.origin, undefined);
    assert.doesNotMatch(read.headers['user-agent'] ?? '', /AppleWebKit/);
    assert.ok(proxy.tunnels.includes(`${name}:${site.port}`), proxy.tunnels.join(', '));
    await waitFor(() => inThread((id) => !!document.querySelector(`[data-message-id="${id}"] [data-link-card="preview"] img`), message.id),
      { what: 'the banner' });
    await inThread((id) => document.querySelector(`[data-message-id="${id}"]`).scrollIntoView({ block: 'center' }), message.id);
    await page.screenshot('program-links-previews');
  });

  test('no preview reads a name that leads to this machine, directly or through a redirect', { skip: !ownHost && 'no name of this machine leads to a loopback address' }, async () => {
    const [message] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text',
      body: `Ours: https://${ownName}:${inside.port}/inside — and moved: ${origin}/moved` }]);
    await openSales();
    await waitFor(() => inThread((id) => document.querySelectorAll(`[data-message-id="${id}"] a[href]`).length >= 2, message.id), { what: 'the message', timeout: 30_000 });
    // The public site's redirect was read; where it leads, and the direct link, were not.
    await waitFor(() => site.requests.some((r) => r.path === '/moved'), { what: 'the redirecting page to be read', timeout: 20_000 });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(inside.requests.map((r) => r.path), []);
    assert.equal(await inThread((id) => document.querySelectorAll(`[data-message-id="${id}"] [data-link-card="preview"]`).length, message.id), 0);
    // The plug-in's refusal names the address connected to; the same request without the rule is
    // answered, so nothing but the rule kept the previews out.
    const read = async (publicOnly) => {
      const rid = await page.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: `https://${ownName}:${inside.port}/inside`, headers: [], data: null, publicOnly } });
      assert.ok(rid.ok, JSON.stringify(rid));
      return page.invoke('plugin:http|fetch_send', { rid: rid.value });
    };
    assert.deepEqual(await read(true), { ok: false, value: `the address ${ownHost.address} is on this machine or a private network: not fetched` });
    assert.equal(inside.requests.length, 0);
    const answered = await read(false);
    assert.equal(answered.ok && answered.value.status, 200, JSON.stringify(answered));
    assert.deepEqual(inside.requests.map((r) => r.path), ['/inside']);
  });

  test('a page opens in a window of its own', async () => {
    const app = await page.current();
    await inThread(() => document.querySelector('[data-link-card="preview"] button[aria-label="Open in a window"]').click());
    await page.windowAt(`${origin}/launch`, { timeout: 20_000 });
    await waitFor(() => page.execute(() => document.readyState === 'complete' && document.title), { what: 'the page window to load', timeout: 20_000 });
    assert.equal(await page.title(), 'Launch day');
    // The site's page gets no script interface of the program.
    assert.equal(await page.execute(() => typeof window.__VELL_SHELL__), 'undefined');
    // A new window draws its first frame a moment after its page has loaded.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await page.screenshot('program-links-page-window');
    await page.closeWindow();
    await page.switchTo(app);
  });

  test('a page sheet for the space\'s preview hosts, and an artifact in the media sheet', async () => {
    const { error } = await db.from('families').update({ settings: { preview_hosts: [name] } }).eq('id', ids.space);
    assert.equal(error, null);
    await inThread(() => void setTimeout(() => location.reload(), 0));
    await new Promise((resolve) => setTimeout(resolve, 500));
    await waitFor(() => inThread(() => document.readyState === 'complete'), { what: 'the page to load again' });
    await waitFor(() => inThread((id) => !!document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`), ids.sales), { what: 'the sidebar', timeout: 30_000 });
    await openSales();
    await waitFor(() => inThread(() => document.querySelector('[data-link-card="preview"] a')?.title === 'Open here'), { what: 'a card that opens here', timeout: 30_000 });
    await inThread(() => document.querySelector('[data-link-card="preview"] a').click());
    await waitFor(() => inThread(() => document.querySelector('[role="dialog"][aria-label="Launch day"] iframe')?.getAttribute('src') ?? null), { what: 'the page sheet', timeout: 20_000 });
    assert.match(await inThread(() => document.querySelector('[role="dialog"] iframe').getAttribute('sandbox')), /allow-scripts/);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await page.screenshot('program-links-page-sheet');
    await inThread(() => document.querySelector('[role="dialog"]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    await waitFor(() => inThread(() => document.querySelectorAll('[role="dialog"]').length === 0), { what: 'the sheet to close' });

    const [artifact] = await insert(db, 'messages', [
      { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'card', body: 'The front view',
        card: { kind: 'artifact', title: 'Chair, front view', media: 'image', attachment_id: ids.picture, made_by: 'bruno' }, attachment_ids: [] },
      { conversation_id: ids.sales, sender_kind: 'human', sender_id: ids.owner, kind: 'image', body: 'From above', attachment_ids: [ids.picture] },
      { conversation_id: ids.sales, sender_kind: 'human', sender_id: ids.owner, kind: 'file', body: 'statement.pdf', attachment_ids: [ids.statementPdf] },
    ]);
    await waitFor(() => inThread(() => !!document.querySelector('[data-attachment="image"] img') && !!document.querySelector('a[data-attachment="file"]')
      && !!document.querySelector('[data-card="artifact"] [data-artifact-preview="image"]')), { what: 'the attachments and the artifact', timeout: 30_000 });
    await inThread(() => document.querySelector('[data-attachment="image"]').scrollIntoView({ block: 'end' }));
    await page.screenshot('program-links-attachments');
    await inThread((id) => document.querySelector(`[data-message-id="${id}"] [data-card="artifact"] > button`).click(), artifact.id);
    await waitFor(() => inThread(() => !!document.querySelector('[role="dialog"][aria-label="Chair, front view"] [data-media-sheet="image"] img')), { what: 'the media sheet' });
    await page.screenshot('program-links-media-sheet');
  });
});
