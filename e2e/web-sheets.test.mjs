// Sheets, attachments and artifacts on the real page in Chromium against the local back end, with
// files in its storage and a loopback TLS site for the pages and media that artifacts name.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, startPageHarness } from './lib/page.mjs';
import { htmlPage, startTlsSite } from './lib/tls-site.mjs';
import { bubble, insert, openThread, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const seeded = (name) => readFileSync(join(root, 'backend/seed/storage/attachments', ids.owner, name));
const png = seeded('5a000000-0000-4000-8000-000000000002.png');
const pdf = seeded('5a000000-0000-4000-8000-000000000003.pdf');
const attachment = { image: ids.picture, pdf: ids.statementPdf, video: ids.takePart };

let h;
let db;
let site;

before(async () => {
  site = await startTlsSite((path) => ({
    '/demo': { type: 'text/html', body: htmlPage('Chair demo', '<p>Turn the chair.</p>') },
    '/anim.gif': { type: 'image/gif', body: png },
    '/poster.png': { type: 'image/png', body: png },
    '/real.pdf': { type: 'application/pdf', body: pdf },
    '/fake.pdf': { type: 'text/html', body: htmlPage('Not a PDF') },
  })[path] ?? null);
  h = await startPageHarness();
  await h.seed();
  db = serviceClient(h);
  const { error } = await db.from('families').update({ settings: { preview_hosts: ['127.0.0.1'] } }).eq('id', ids.space);
  if (error) throw new Error(error.message);
});
after(async () => {
  db?.realtime.disconnect();
  await h?.stop();
  site?.close();
});

/** A file of the owner's in the back end's storage, with its row. */
async function stored(name, type, body, byteSize = body.length) {
  const path = `${ids.owner}/${crypto.randomUUID()}-${name}`;
  const up = await db.storage.from('attachments').upload(path, body, { contentType: type });
  if (up.error) throw new Error(up.error.message);
  const [row] = await insert(db, 'attachments', [{ family_id: ids.space, bucket: 'attachments', object_path: path, mime_type: type, byte_size: byteSize, created_by: ids.owner }]);
  return row.id;
}

const fromOwner = (kind, body, attachmentId) => ({ conversation_id: ids.sales, sender_kind: 'human', sender_id: ids.owner, kind, body, attachment_ids: [attachmentId] });
const artifactCard = (title, card) => ({ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'card', body: title, card: { kind: 'artifact', title, ...card } });

async function ownerPage() {
  const context = await h.newProfile({ viewport: { width: 1100, height: 900 }, ignoreHTTPSErrors: true });
  await h.signedIn(context, 'owner@vell.test');
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await openThread(page, h, ids.sales);
  return { context, page, errors };
}

test('attachments: a picture in its kept box, a video, file lines with their sizes, a markdown file read in a sheet', async () => {
  const notes = await stored('notes.md', 'text/markdown', Buffer.from('# Launch notes\n\n- the **first** step\n- <img src=x onerror="window.ran=1">\n'));
  const big = await stored('archive.zip', 'application/zip', Buffer.from('zip'), 3_145_728);
  const [image, statement, archive, markdown, video] = await insert(db, 'messages', [
    fromOwner('image', 'The chair from above', attachment.image),
    fromOwner('file', 'statement.pdf', attachment.pdf),
    fromOwner('file', 'archive.zip', big),
    fromOwner('file', 'notes.md', notes),
    fromOwner('file', 'walkthrough.webm', attachment.video),
  ]);
  const { context, page, errors } = await ownerPage();

  const picture = bubble(page, image.id).locator('[data-attachment="image"]');
  await picture.locator('img').waitFor();
  assert.equal(await picture.locator('img').getAttribute('loading'), 'lazy');
  assert.equal(await picture.getAttribute('target'), '_blank');
  assert.match(await picture.getAttribute('rel'), /noreferrer/);
  // The box is the same before and after the picture arrives: the thread does not move.
  assert.equal((await picture.boundingBox()).height, 240);
  await picture.locator('img').evaluate((img) => img.decode());
  assert.equal((await picture.boundingBox()).height, 240);
  assert.ok(await picture.locator('img').evaluate((img) => img.naturalWidth > 0), 'the signed address serves the picture');

  const lines = async (message) => (await bubble(page, message.id).locator('[data-attachment]').innerText()).split('\n');
  await bubble(page, statement.id).locator('a[data-attachment="file"]').waitFor();
  assert.deepEqual(await lines(statement), ['statement.pdf', 'application/pdf · 40.0 kB']);
  await bubble(page, archive.id).locator('a[data-attachment="file"]').waitFor();
  assert.deepEqual(await lines(archive), ['archive.zip', 'application/zip · 3 MB']);
  assert.match(await bubble(page, statement.id).locator('a').getAttribute('href'), /\/storage\/v1\/object\/sign\/attachments\//);

  const player = bubble(page, video.id).locator('video[data-attachment="video"]');
  await player.waitFor();
  assert.match(await player.getAttribute('src'), /#t=0\.1$/);
  assert.equal(await player.getAttribute('preload'), 'metadata');
  assert.equal(await player.evaluate((v) => v.controls && v.playsInline), true);

  const read = bubble(page, markdown.id).getByRole('button', { name: /notes\.md/ });
  await read.waitFor();
  assert.deepEqual(await lines(markdown), ['notes.md', 'Read in the app · 0.1 kB']);
  await bubble(page, image.id).scrollIntoViewIfNeeded();
  await h.screenshot(page, 'sheets-attachments');
  await read.click();
  const sheet = page.getByRole('dialog', { name: 'notes.md' });
  await sheet.locator('[data-message-sheet]').getByText('Launch notes').waitFor();
  assert.equal(await sheet.locator('strong').innerText(), 'first');
  assert.equal(await sheet.locator('img').count(), 0, 'raw HTML in a file is not drawn');
  await h.screenshot(page, 'sheets-markdown-file');
  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement?.textContent ?? ''), await read.textContent(), 'the focus is back on the file');
  assert.equal(await page.evaluate(() => window.ran), undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

test('artifacts: pictures, animations and videos open in the media sheet, demos by the preview hosts, script addresses open nothing', async () => {
  const [still, gif, clip, demo, deck, script, data] = await insert(db, 'messages', [
    artifactCard('Chair, front view', { media: 'image', attachment_id: attachment.image, caption: 'The oak one', made_by: 'bruno' }),
    artifactCard('Spinning chair', { media: 'animation', url: `${site.url}/anim.gif`, made_by: 'studio' }),
    artifactCard('Walkthrough', { media: 'animation', attachment_id: attachment.video, poster_url: `${site.url}/poster.png` }),
    artifactCard('Chair configurator', { media: 'demo', url: `${site.url}/demo`, poster_url: `${site.url}/poster.png` }),
    artifactCard('Pitch deck', { media: 'deck', url: 'https://deck.vell.invalid/pitch' }),
    artifactCard('Script demo', { media: 'demo', url: 'javascript:window.ran=1' }),
    artifactCard('Data demo', { media: 'demo', url: 'data:text/html,<script>parent.ran=1</script>' }),
  ]);
  const { context, page, errors } = await ownerPage();
  const preview = (message) => bubble(page, message.id).locator('[data-card="artifact"] > button');

  await bubble(page, still.id).locator('[data-artifact-preview="image"]').waitFor();
  assert.equal(await preview(still).getAttribute('aria-label'), 'Chair, front view — Full screen');
  const caption = bubble(page, still.id).locator('figcaption');
  assert.deepEqual([await caption.locator('strong').innerText(), await caption.locator('div').first().innerText()], ['Chair, front view', 'The oak one']);
  assert.equal(await caption.locator('[data-artifact-maker]').innerText().then((t) => t.replace(/^B\s*/, '')), 'By Bruno');
  assert.equal(await caption.locator('[data-artifact-maker] [title="Bruno"]').count() + await caption.locator('[data-artifact-maker] img, [data-artifact-maker] [aria-hidden]').count() > 0, true, "the maker's face");
  assert.equal(await caption.locator('[data-artifact-media]').innerText(), 'Visual');
  await bubble(page, clip.id).locator('video[data-artifact-preview="video"]').waitFor();
  assert.equal(await bubble(page, clip.id).locator('video').evaluate((v) => v.muted && v.loop && v.autoplay), true);
  assert.equal(await preview(clip).getAttribute('title'), 'Play full screen');
  assert.equal(await bubble(page, gif.id).locator('[data-artifact-preview="image"]').getAttribute('src'), `${site.url}/anim.gif`);
  assert.match(await bubble(page, gif.id).locator('figcaption').innerText(), /By Studio/);
  assert.equal(await preview(demo).getAttribute('title'), 'Open here');
  assert.equal(await preview(deck).getAttribute('title'), 'Open in browser');
  await bubble(page, still.id).scrollIntoViewIfNeeded();
  await h.screenshot(page, 'sheets-artifacts');
  await page.emulateMedia({ colorScheme: 'dark' });
  await h.screenshot(page, 'sheets-artifacts-night');
  await page.emulateMedia({ colorScheme: 'light' });

  // A picture, and an animation that is no video, open as pictures; a video animation plays.
  const cases = [[still, 'img', 'image'], [gif, 'img', 'image'], [clip, 'video', 'video']];
  for (const [message, element, shown] of cases) {
    await preview(message).click();
    const sheet = page.getByRole('dialog', { name: message.body });
    await sheet.locator(`[data-media-sheet="${shown}"] ${element}`).waitFor();
    if (shown === 'video') {
      assert.equal(await sheet.locator('video').evaluate((v) => v.muted && v.loop && v.autoplay && v.playsInline), true);
      await h.screenshot(page, 'sheets-media-video');
    } else if (message === still) {
      await h.screenshot(page, 'sheets-media-image');
    }
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
  }

  await preview(demo).click();
  const framed = page.getByRole('dialog', { name: 'Chair configurator' });
  await framed.locator(`iframe[src="${site.url}/demo"]`).waitFor();
  await page.frameLocator('iframe').getByRole('heading', { name: 'Chair demo' }).waitFor();
  // A press inside the dialog leaves it; one on the backdrop closes it.
  await framed.getByRole('heading', { name: 'Chair configurator' }).click();
  assert.equal(await framed.count(), 1);
  await page.mouse.click(5, 5);
  await framed.waitFor({ state: 'detached' });

  // Script and data addresses never make an artifact: nothing to press, no frame, nothing ran.
  for (const message of [script, data]) {
    await bubble(page, message.id).waitFor();
    assert.equal(await bubble(page, message.id).locator('[data-card="artifact"]').count(), 0);
    await bubble(page, message.id).getByText(message.body).first().click();
  }
  assert.equal(await page.getByRole('dialog').count(), 0);
  assert.equal(await page.locator('iframe').count(), 0);
  assert.equal(await page.evaluate(() => window.ran), undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a PDF is framed without the sandbox only when the site says it is one', async () => {
  const [real, fake] = await insert(db, 'messages', [
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `The offer: ${site.url}/real.pdf` },
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `Also: ${site.url}/fake.pdf` },
  ]);
  const { context, page } = await ownerPage();
  for (const message of [fake, real]) {
    await bubble(page, message.id).getByRole('link', { name: /\.pdf$/ }).first().click();
    const frame = page.getByRole('dialog').locator('iframe');
    await frame.waitFor();
    const sandbox = await frame.getAttribute('sandbox');
    if (message === fake) assert.match(sandbox ?? '', /allow-scripts/, 'a page whose path ends in .pdf is still sandboxed');
    else assert.equal(sandbox, null, 'a real PDF is framed for the viewer');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
  }
  await context.close();
});

test('the feed has its sheet layer: a link and a message open over it, Escape closes them', async () => {
  const [tagged] = await insert(db, 'messages', [
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `The configurator for the #quotes: ${site.url}/demo` },
  ]);
  const context = await h.newProfile({ viewport: { width: 1100, height: 900 }, ignoreHTTPSErrors: true });
  await h.signedIn(context, 'owner@vell.test');
  const page = await context.newPage();
  await page.goto(`${h.site}/?tag=quote&view=messages`);
  const log = page.getByRole('log', { name: 'quote' });
  await bubble(log, tagged.id).getByRole('link', { name: `${site.url}/demo` }).click();
  // No preview is read from this machine's own site, so the sheet is titled with its host.
  const sheet = page.getByRole('dialog', { name: '127.0.0.1' });
  await sheet.locator(`iframe[src="${site.url}/demo"]`).waitFor();
  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });

  await bubble(log, tagged.id).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Full screen' }).click();
  const read = page.getByRole('dialog', { name: /^Bruno · / });
  await read.locator('[data-message-sheet]').getByText('The configurator for the').waitFor();
  await h.screenshot(page, 'sheets-message');
  await page.keyboard.press('Escape');
  await read.waitFor({ state: 'detached' });
  await context.close();
});
