// The composer on the real page in Chromium against the local back end: the "@" and "#"
// pickers by keyboard and mouse, sending with Enter, files and pasted images with a caption,
// voice messages from Chromium's fake microphone, who answers in a group, and suggestion chips.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromiumArgs, startPageHarness } from './lib/page.mjs';
import { openThread, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { root } from './lib/page.mjs';

const { chromium } = createRequire(join(root, 'web/package.json'))('playwright-core');
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

let h;
let db;
let media;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  db = serviceClient(h);
  // A microphone for the page: Chromium's fake device plays a tone; the permission is the profile's.
  media = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
    args: [...chromiumArgs, '--use-fake-device-for-media-stream', '--autoplay-policy=no-user-gesture-required'] });
});
after(async () => {
  db?.realtime.disconnect();
  await media?.close();
  await h?.stop();
});

async function openAs(address, threadId, { browser, ...options } = {}) {
  const context = browser ? await browser.newContext({ locale: 'en-US', ...options }) : await h.newProfile(options);
  await h.signedIn(context, address);
  const page = await context.newPage();
  await openThread(page, h, threadId);
  return { context, page, field: page.getByRole('textbox', { name: 'Write a message…' }) };
}

const newest = async (threadId, since) => {
  const { data } = await db.from('messages').select('*').eq('conversation_id', threadId).gt('created_at', since).order('created_at');
  return data;
};
const waitFor = async (read, ok, what) => {
  for (let i = 0; i < 100; i++) {
    const value = await read();
    if (ok(value)) return value;
    await sleep(100);
  }
  throw new Error(`never came: ${what}`);
};

describe('the pickers', () => {
  test('"@" offers agents and people, by keyboard and by mouse', async () => {
    const { page, context, field } = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 } });
    await field.click();
    await field.pressSequentially('Ask @');
    const list = page.getByRole('listbox', { name: 'Call an agent or a person' });
    await list.waitFor();
    assert.ok((await list.getByRole('option').count()) <= 6);
    await field.pressSequentially('ad');
    assert.deepEqual(await list.getByRole('option').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))), ['Ada · Bookkeeper @ada', 'Adam Admin @Adam']);
    await h.screenshot(page, 'composer-picker-open');
    assert.equal(await list.getByRole('option', { selected: true }).getAttribute('aria-label'), 'Ada · Bookkeeper @ada');
    await page.keyboard.press('ArrowUp');
    assert.equal(await list.getByRole('option', { selected: true }).getAttribute('aria-label'), 'Adam Admin @Adam');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await field.inputValue(), 'Ask @ada ');
    await list.waitFor({ state: 'detached' });

    await field.pressSequentially('and @br');
    await list.waitFor();
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'detached' });
    await field.pressSequentially('u');
    assert.equal(await list.count(), 0, 'Escape hides the picker until the trigger changes');
    await field.pressSequentially(' or @ada');
    await list.getByRole('option', { name: /Adam Admin/ }).click();
    assert.equal(await field.inputValue(), 'Ask @ada and @bru or @Adam ');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Write a message…');
    await context.close();
  });

  test('a quoted "#" inserts the tag in quotes, and a new hashtag of the owner makes a tag', async () => {
    const owner = await h.userClient('owner@vell.test');
    const made = await owner.rpc('create_tag', { p_family_id: ids.space, p_name: 'projet alpha' });
    assert.equal(made.error, null);
    const { page, context, field } = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 } });
    await field.click();
    await field.pressSequentially('Plan #"projet al');
    const list = page.getByRole('listbox', { name: 'Name a tag' });
    await list.getByRole('option', { name: 'projet alpha' }).waitFor();
    await h.screenshot(page, 'composer-tag-picker-open');
    await page.keyboard.press('Enter');
    assert.equal(await field.inputValue(), 'Plan #"projet alpha" ');
    await field.pressSequentially('#');
    await list.waitFor();
    assert.ok((await list.getByRole('option').count()) >= 2, 'a lone "#" offers the first tags');
    await field.pressSequentially('freshtag');
    const created = page.waitForRequest((r) => r.url().includes('/rpc/create_tag') && r.postDataJSON()?.p_name === 'freshtag');
    await page.keyboard.press('Enter');
    await created;
    const { data } = await db.from('tags').select('name').eq('family_id', ids.space).eq('slug', 'freshtag');
    assert.deepEqual(data, [{ name: 'freshtag' }]);
    await context.close();
  });
});

describe('sending', () => {
  test('Enter sends, Shift+Enter breaks the line, Enter inside an input method does not send', async () => {
    const since = new Date().toISOString();
    const { page, context, field } = await openAs('member@vell.test', ids.home);
    const send = page.getByRole('button', { name: 'Send', exact: true });
    assert.equal(await send.isDisabled(), true);
    await field.fill('   ');
    assert.equal(await send.isDisabled(), true);
    await field.fill('First line');
    await page.keyboard.press('Shift+Enter');
    await field.pressSequentially('second line');
    await field.evaluate((el) => el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, isComposing: true })));
    await sleep(300);
    assert.equal(await field.inputValue(), 'First line\nsecond line');
    await page.keyboard.press('Enter');
    await waitFor(() => field.inputValue(), (v) => v === '', 'the field empties');
    const rows = await waitFor(() => newest(ids.home, since), (r) => r.length === 1, 'the message');
    assert.equal(rows[0].body, 'First line\nsecond line');
    await context.close();
  });

  test('attached and pasted images go with the text as caption; a failed send keeps the caption', async () => {
    const since = new Date().toISOString();
    const { page, context, field } = await openAs('member@vell.test', ids.home);
    await field.fill('the receipt');
    await page.locator('input[type="file"]').setInputFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: png });
    await waitFor(() => field.inputValue(), (v) => v === '', 'the field empties');
    await field.fill('look');
    await field.evaluate((el, bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'pasted.png', { type: 'image/png' }));
      el.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, [...png]);
    await waitFor(() => field.inputValue(), (v) => v === '', 'the field empties');
    const rows = await waitFor(() => newest(ids.home, since), (r) => r.length === 2, 'two images');
    assert.deepEqual(rows.map((r) => [r.kind, r.body]), [['image', 'the receipt'], ['image', 'look']]);
    assert.ok(rows.every((r) => r.attachment_ids.length === 1));

    await h.fault(page, '/storage/v1/object', { status: 500 });
    await field.fill('kept caption');
    await page.locator('input[type="file"]').setInputFiles({ name: 'other.png', mimeType: 'image/png', buffer: png });
    await sleep(1000);
    assert.equal(await field.inputValue(), 'kept caption');
    assert.equal((await newest(ids.home, since)).length, 2);
    await context.close();
  });
});

describe('voice messages', () => {
  test('a take from the microphone becomes an ".m4a" voice message that plays', async () => {
    const since = new Date().toISOString();
    const { page, context } = await openAs('member@vell.test', ids.home, { browser: media, permissions: ['microphone'], viewport: { width: 1100, height: 760 } });
    await page.getByRole('button', { name: 'Record a voice message' }).click();
    const stop = page.getByRole('button', { name: 'Stop and send' });
    await stop.waitFor();
    assert.equal(await page.getByRole('button', { name: 'Send', exact: true }).isDisabled(), true, 'no text send while recording');
    await h.screenshot(page, 'composer-recording');
    await sleep(1600);
    await stop.click();
    const [row] = await waitFor(() => newest(ids.home, since), (r) => r.length === 1, 'the voice message');
    assert.equal(row.kind, 'audio');
    const { data: attachment } = await db.from('attachments').select('*').eq('id', row.attachment_ids[0]).single();
    assert.match(attachment.object_path, new RegExp(`^${ids.member}/[0-9a-f-]{36}\\.m4a$`));
    assert.match(attachment.mime_type, /^audio\/mp4/);
    assert.ok(attachment.duration_sec >= 1.4 && attachment.duration_sec <= 3, `duration ${attachment.duration_sec}`);
    const audio = page.locator(`[data-message-id="${row.id}"] audio`);
    await audio.waitFor();
    const played = await audio.evaluate(async (el) => {
      el.muted = true;
      await el.play();
      await new Promise((done) => setTimeout(done, 400));
      return { time: el.currentTime, duration: el.duration, error: el.error?.code ?? null };
    });
    assert.equal(played.error, null);
    assert.ok(played.time > 0, `it plays (${JSON.stringify(played)})`);
    await h.screenshot(page, 'composer-voice-sent');

    // Under half a second nothing is sent.
    await page.getByRole('button', { name: 'Record a voice message' }).click();
    await stop.waitFor();
    await sleep(200);
    await stop.click();
    await page.getByRole('button', { name: 'Record a voice message' }).waitFor();
    await sleep(1500);
    assert.equal((await newest(ids.home, since)).length, 1);

    // The menu's "Record a voice message" starts a take; hiding the page stops it and sends it.
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'record' })));
    await stop.waitFor();
    await sleep(1000);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.getByRole('button', { name: 'Record a voice message' }).waitFor();
    const rows = await waitFor(() => newest(ids.home, since), (r) => r.length === 2, 'the hidden page\'s take');
    assert.equal(rows[1].kind, 'audio');
    await context.close();
  });

  test('a denied microphone says so', async () => {
    const { page, context } = await openAs('member@vell.test', ids.home, { browser: media });
    await page.getByRole('button', { name: 'Record a voice message' }).click();
    const line = page.getByRole('alert').filter({ hasText: 'The microphone could not start:' });
    await line.waitFor();
    assert.match(await line.textContent(), /^The microphone could not start: NotAllowedError: /);
    await h.screenshot(page, 'composer-mic-denied');
    await context.close();
  });
});

describe('who answers, and suggestions', () => {
  test('the preview line names who answers in a group and marks the words that decide', async () => {
    const { page, context, field } = await openAs('owner@vell.test', ids.sales, { viewport: { width: 1100, height: 760 } });
    const preview = page.getByTestId('answer-preview');
    await field.fill('@bruno and @ada, the quote');
    await preview.getByText('Bruno leads').waitFor();
    await preview.getByText('Ada adds to it').waitFor();
    assert.deepEqual(await page.locator('mark').allTextContents(), ['@bruno', '@ada']);
    await h.screenshot(page, 'composer-who-answers');
    await page.emulateMedia({ colorScheme: 'dark' });
    await h.screenshot(page, 'composer-who-answers-night');
    await page.emulateMedia({ colorScheme: 'light' });
    await field.fill('tell all of them, @all');
    await preview.getByText('The whole team answers (2)').waitFor();
    assert.deepEqual(await page.locator('mark').allTextContents(), ['@all']);
    await field.fill('where do we stand');
    await preview.getByText('The agent of the subject answers').waitFor();
    await context.close();
  });

  test('chips fill the field and can be dismissed', async () => {
    const { page, context, field } = await openAs('owner@vell.test', ids.home);
    const chips = page.getByRole('list', { name: 'Suggested actions' });
    await chips.getByRole('button', { name: 'Put in the message field: Send the December invoices now' }).click();
    assert.equal(await field.inputValue(), 'Send the December invoices now');
    await chips.waitFor({ state: 'detached' });
    await field.fill('');
    const dismissed = page.waitForRequest((r) => r.method() === 'PATCH' && r.url().includes('/rest/v1/suggested_actions'));
    await chips.getByRole('button', { name: 'Dismiss: Send the December invoices now' }).click();
    assert.equal((await dismissed).postDataJSON().status, 'ignored');
    await chips.waitFor({ state: 'detached' });
    await context.close();
  });

  test('a back end without suggestions shows no chips and never asks for them', async () => {
    const context = await h.newProfile();
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    await h.fault(page, '/rest/v1/suggested_actions', { status: 404, body: { code: 'PGRST205', message: 'no such table' } });
    const asked = [];
    page.on('request', (r) => r.url().includes('/functions/v1/generate-suggested-actions') && asked.push(r.url()));
    await openThread(page, h, ids.home);
    await sleep(1500);
    assert.equal(await page.getByRole('list', { name: 'Suggested actions' }).count(), 0);
    assert.deepEqual(asked, []);
    await context.close();
  });
});
