// The Studio on the real page in Chromium with fake camera, microphone and screen, against the
// local back end: a camera take from the menu to the posted card with its stored parts,
// manifest and rows; a network gap that keeps the parts on the device until they go; the
// screen path failing and working; a thread switch during the upload; a storage refusal; a
// page without IndexedDB; and the prompter's pace.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { chromiumArgs, root, startPageHarness } from './lib/page.mjs';
import { openThread, serviceClient, showThread } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const { chromium } = createRequire(join(root, 'web/package.json'))('playwright-core');
const TAKE_MIME = 'application/vnd.vell.recording+json';
const RECORD = 'Studio — record this session on this device, at full quality';
const STOP = 'Stop the recording';

let h;
let db;
let media;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  db = serviceClient(h);
  media = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
    args: [...chromiumArgs, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--auto-accept-this-tab-capture', '--autoplay-policy=no-user-gesture-required'] });
});
after(async () => {
  db?.realtime.disconnect();
  await media?.close();
  await h?.stop();
});

// Every line the session panel shows, in order, kept by the page itself so that a line shown
// for a moment is not missed.
function keepPanelLines() {
  window.__panelLines = [];
  new MutationObserver(() => {
    for (const line of document.querySelectorAll('[data-testid="session-panel"] [role="status"], [data-testid="session-panel"] [role="alert"]')) {
      const text = line.textContent;
      if (window.__panelLines.at(-1) !== text) window.__panelLines.push(text);
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

async function openAs(threadId, { init = [], viewport = { width: 1200, height: 820 }, colorScheme = 'light' } = {}) {
  const context = await media.newContext({ locale: 'en-US', viewport, colorScheme });
  await context.grantPermissions(['camera', 'microphone']);
  await h.signedIn(context, 'owner@vell.test');
  await context.addInitScript(keepPanelLines);
  for (const script of init) await context.addInitScript(script);
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error', error));
  await openThread(page, h, threadId);
  return { context, page };
}

const panelLines = (page) => page.evaluate(() => window.__panelLines);
const waitFor = async (read, ok, what, tries = 300) => {
  for (let i = 0; i < tries; i++) {
    const value = await read();
    if (ok(value)) return value;
    await sleep(100);
  }
  throw new Error(`never came: ${what}`);
};
const waitForLine = (page, match) => waitFor(() => panelLines(page), (lines) => lines.some((l) => (typeof match === 'string' ? l === match : match.test(l))), String(match));

async function startTake(page, source) {
  await page.getByRole('button', { name: RECORD }).click();
  const menu = page.getByRole('menu', { name: 'Studio' });
  await menu.getByRole('menuitem', { name: source === 'screen' ? 'My screen and my microphone' : 'My camera and my microphone' }).click();
}

async function recordFor(page, source, seconds) {
  await startTake(page, source);
  await waitForLine(page, `Recording · 0:0${seconds}`);
  await page.getByRole('button', { name: STOP }).click();
}

const cardsSince = async (threadId, since) => {
  const { data, error } = await db.from('messages').select('*').eq('conversation_id', threadId).eq('kind', 'card').gt('created_at', since);
  if (error) throw new Error(`the cards did not read: ${error.message}`);
  return data;
};
const takesSince = async (since) => {
  const { data, error } = await db.from('studio_takes').select('*').gt('created_at', since).order('kind');
  if (error) throw new Error(`the takes did not read: ${error.message}`);
  return data;
};
const partsOnDevice = (page) => page.evaluate(() => new Promise((resolve) => {
  const open = indexedDB.open('vell-recordings', 1);
  open.onupgradeneeded = () => open.result.createObjectStore('parts');
  open.onsuccess = () => {
    const request = open.result.transaction('parts').objectStore('parts').count();
    request.onsuccess = () => {
      resolve(request.result);
      open.result.close();
    };
  };
}));
// A test's rows are the ones made after its start: after the newest message and take already
// there, so a card the previous test posted a moment ago is never taken for this one's.
const dbNow = async () => {
  const newest = async (table) => {
    const { data, error } = await db.from(table).select('created_at').order('created_at', { ascending: false }).limit(1);
    if (error) throw new Error(`the ${table} did not read: ${error.message}`);
    return data[0]?.created_at ?? '1970-01-01T00:00:00Z';
  };
  return [await newest('messages'), await newest('studio_takes')].sort().at(-1);
};
const uploads = (url) => /\/storage\/v1\/object\/attachments\//.test(url.href);

describe('a camera take', () => {
  test('goes from the menu to the posted card, with its parts, manifest, still and rows', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home);
    await startTake(page, 'camera');
    await waitForLine(page, 'Recording · 0:01');
    await page.getByRole('button', { name: STOP }).waitFor();
    await h.screenshot(page, 'studio-recording');
    await waitForLine(page, 'Recording · 0:05');
    await page.getByRole('button', { name: STOP }).click();

    const card = page.locator(`section[data-thread="${ids.home}"] [data-card="artifact"]`).filter({ hasText: 'Session take ·' });
    await card.waitFor({ timeout: 30_000 });
    await page.getByTestId('session-panel').waitFor({ state: 'detached' });
    const lines = await panelLines(page);
    assert.ok(lines.includes('Recording · 0:02'), lines.join(' | '));
    assert.ok(lines.some((l) => /^Sending the recording · \d+ of \d+ parts$/.test(l)), lines.join(' | '));
    assert.ok(lines.some((l) => /^Recording ready · 0:0[5-6]$/.test(l)), lines.join(' | '));

    const [message] = await cardsSince(ids.home, since);
    assert.equal(message.body, '');
    assert.match(message.card.title, /^Session take · /);
    assert.deepEqual({ ...message.card, title: null, attachment_id: null, poster_attachment_id: null },
      { kind: 'artifact', title: null, media: 'animation', attachment_id: null, poster_attachment_id: null, caption: message.card.caption, source: 'upload' });
    assert.match(message.card.caption, /^0:0[5-6]$/);
    assert.ok(message.card.poster_attachment_id, 'a still became the poster');

    const takes = await takesSince(since);
    assert.deepEqual(takes.map((t) => [t.kind, t.conversation_id, t.account_id]), [['camera', ids.home, ids.owner], ['mic', ids.home, ids.owner]]);
    assert.equal(takes[0].attachment_id, message.card.attachment_id);
    assert.equal(takes[0].session_id, takes[1].session_id);

    const { data: rows } = await db.from('attachments').select('*').in('id', [takes[0].attachment_id, takes[1].attachment_id, message.card.poster_attachment_id]);
    const byId = new Map(rows.map((r) => [r.id, r]));
    const manifestRow = byId.get(takes[0].attachment_id);
    assert.equal(manifestRow.mime_type, TAKE_MIME);
    assert.equal(byId.get(takes[1].attachment_id).mime_type, TAKE_MIME);
    const poster = byId.get(message.card.poster_attachment_id);
    assert.equal(poster.mime_type, 'image/jpeg');
    const folder = manifestRow.object_path.replace(/\/manifest\.json$/, '');
    assert.match(folder, new RegExp(`^${ids.owner}/recordings/${ids.home}/[0-9a-f-]{36}$`));
    assert.equal(poster.object_path, `${folder}/poster.jpg`);

    const { data: file } = await db.storage.from('attachments').download(manifestRow.object_path);
    const manifest = JSON.parse(await file.text());
    assert.equal(manifest.version, 1);
    assert.equal(manifest.kind, 'camera');
    assert.equal(manifest.conversation_id, ids.home);
    assert.equal(manifest.participant_id, ids.owner);
    assert.equal(manifest.session_id, takes[0].session_id);
    assert.match(manifest.mime_type, /^video\/webm/);
    assert.equal(Math.round(manifest.duration_sec * 10), manifest.duration_sec * 10, 'one decimal');
    assert.ok(manifest.duration_sec >= 5 && manifest.duration_sec < 7, String(manifest.duration_sec));
    assert.ok(manifest.parts.length >= 2);
    assert.deepEqual(manifest.parts.map((p) => p.seq), manifest.parts.map((_, i) => i));
    assert.deepEqual(manifest.parts.map((p) => p.path), manifest.parts.map((_, i) => `${folder}/${String(i).padStart(6, '0')}.webm`));
    assert.equal(manifest.byte_size, manifest.parts.reduce((n, p) => n + p.bytes, 0));
    assert.equal(manifestRow.byte_size, manifest.byte_size);
    assert.equal(takes[0].duration_sec, manifest.duration_sec);

    for (const part of manifest.parts) {
      const { data: stored, error } = await db.storage.from('attachments').download(part.path);
      assert.equal(error, null, part.path);
      assert.equal(stored.size, part.bytes);
    }
    const { data: still } = await db.storage.from('attachments').download(poster.object_path);
    assert.equal(still.size, poster.byte_size);
    assert.deepEqual([...new Uint8Array(await still.slice(0, 2).arrayBuffer())], [0xff, 0xd8], 'a JPEG');
    assert.equal(await partsOnDevice(page), 0);

    // The posted take plays again from its stored parts, its poster on the card.
    await card.getByRole('button', { name: `${message.card.title} — Play full screen` }).click();
    const video = page.locator('[data-media-sheet="video"] video');
    await video.waitFor();
    await waitFor(() => video.evaluate((v) => v.readyState), (state) => state >= 2, 'the take to load');
    assert.match(await video.getAttribute('src'), /^blob:/);
    await h.screenshot(page, 'studio-own-take-playing');
    await context.close();
  });

  test('still uploads and posts on a page without IndexedDB', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home, { init: [() => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true })] });
    assert.equal(await page.evaluate(() => typeof indexedDB), 'undefined');
    await recordFor(page, 'camera', 2);
    await waitFor(() => cardsSince(ids.home, since), (rows) => rows.length === 1, 'the card');
    assert.equal((await takesSince(since)).length, 2);
    await context.close();
  });
});

describe('network and storage', () => {
  test('a network gap keeps the parts on the device, then every part goes in order and the store is empty again', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home);
    const seen = [];
    const cut = (route) => route.abort('internetdisconnected');
    await page.route(uploads, cut);
    await recordFor(page, 'camera', 5);
    await waitForLine(page, 'A part waits for the network — it is kept on this device');
    const kept = await partsOnDevice(page);
    assert.ok(kept >= 4, `parts kept on the device: ${kept}`);
    await h.screenshot(page, 'studio-waiting');
    page.on('request', (request) => uploads(new URL(request.url())) && seen.push(new URL(request.url()).pathname));
    await page.unroute(uploads, cut);
    await waitFor(() => cardsSince(ids.home, since), (rows) => rows.length === 1, 'the card after the gap', 600);
    assert.equal(await partsOnDevice(page), 0);
    // Each track's parts went up in number order.
    const byTrack = new Map();
    for (const path of seen.filter((p) => /\/\d{6}\.webm$/.test(p))) {
      const [track, file] = path.split('/').slice(-2);
      byTrack.set(track, [...(byTrack.get(track) ?? []), file]);
    }
    assert.equal(byTrack.size, 2);
    for (const files of byTrack.values()) assert.deepEqual(files, [...files].sort());
    await context.close();
  });

  test('a refusal from the storage says what failed and is not shown as a wait', async () => {
    const { page, context } = await openAs(ids.home);
    let refused = 0;
    const asked = [];
    await page.route(uploads, (route) => {
      refused++;
      asked.push(`${Date.now()} ${route.request().method()} ${new URL(route.request().url()).pathname.split('/').slice(-2).join('/')}`);
      return route.fulfill({ status: 403, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' },
        body: JSON.stringify({ statusCode: '403', error: 'Unauthorized', message: 'new row violates row-level security policy' }) });
    });
    await startTake(page, 'camera');
    const alert = page.getByTestId('session-panel').getByRole('alert');
    await alert.waitFor({ timeout: 20_000 });
    assert.match(await alert.textContent(), /^The recording could not finish: part 0 was refused: new row violates row-level security policy \(HTTP 403\)$/);
    // The recording ended by itself, and nothing is tried again.
    await page.getByRole('button', { name: RECORD }).waitFor();
    const tries = refused;
    await sleep(3000);
    assert.ok(refused <= tries + 1, `tries after the refusal: ${asked.join(', ')}`);
    assert.ok(!(await panelLines(page)).includes('A part waits for the network — it is kept on this device'));
    await h.screenshot(page, 'studio-refused');
    await page.getByTestId('session-panel').getByRole('button', { name: 'Close' }).click();
    await page.getByTestId('session-panel').waitFor({ state: 'detached' });
    await context.close();
  });
});

describe('the screen', () => {
  test('without display capture, or with a refused camera, the panel says why', async () => {
    const { page, context } = await openAs(ids.home, { init: [() => Object.defineProperty(MediaDevices.prototype, 'getDisplayMedia', { value: undefined, configurable: true })] });
    await startTake(page, 'screen');
    const alert = page.getByTestId('session-panel').getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.textContent(), "This browser cannot capture the screen here: record your camera, or allow screen sharing for this page in the browser's settings");
    await page.getByTestId('session-panel').getByRole('button', { name: 'Close' }).click();
    await page.evaluate(() => {
      navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
    });
    await startTake(page, 'camera');
    await alert.waitFor();
    assert.equal(await alert.textContent(), 'The recording could not finish: NotAllowedError: Permission denied');
    await context.close();
  });

  test('ending the shared screen stops both tracks, and the take is posted', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home, { init: [() => {
      const original = MediaDevices.prototype.getDisplayMedia;
      MediaDevices.prototype.getDisplayMedia = async function (...args) {
        window.__screen = await original.apply(this, args);
        return window.__screen;
      };
    }] });
    await startTake(page, 'screen');
    await waitForLine(page, 'Recording · 0:02');
    // Stopping a track by script fires no "ended"; the system's own stop does: it is sent here.
    await page.evaluate(() => window.__screen.getVideoTracks()[0].dispatchEvent(new Event('ended')));
    await page.getByRole('button', { name: RECORD }).waitFor();
    await waitFor(() => cardsSince(ids.home, since), (rows) => rows.length === 1, 'the screen card');
    assert.deepEqual((await takesSince(since)).map((t) => t.kind), ['mic', 'screen']);
    await context.close();
  });
});

describe('leaving the thread', () => {
  test('a take still sending when another thread is shown is posted to its own thread', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home);
    const slow = async (route) => {
      await sleep(1200);
      await route.continue().catch(() => {});
    };
    await page.route(uploads, slow);
    await recordFor(page, 'camera', 3);
    await waitForLine(page, /^Sending the recording/);
    await showThread(page, ids.projects);
    await waitFor(() => cardsSince(ids.home, since), (rows) => rows.length === 1, 'the card in the first thread', 600);
    assert.deepEqual(await cardsSince(ids.projects, since), []);
    await context.close();
  });
});

describe('by keyboard, at night', () => {
  test('the Studio menu opens from the keyboard, its arrows and Enter start a take, Escape closes it and gives focus back', async () => {
    const since = await dbNow();
    const { page, context } = await openAs(ids.home, { colorScheme: 'dark' });
    const button = page.getByRole('button', { name: RECORD });
    await button.focus();
    await page.keyboard.press('Enter');
    const menu = page.getByRole('menu', { name: 'Studio' });
    await menu.waitFor();
    assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['My screen and my microphone', 'My camera and my microphone']);
    await h.screenshot(page, 'studio-menu-night');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), RECORD);
    await page.keyboard.press('Enter');
    await menu.waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await waitForLine(page, 'Recording · 0:02');
    await h.screenshot(page, 'studio-recording-night');
    // Showing another thread ends the recording; its take still goes to the thread it was made in.
    await showThread(page, ids.projects);
    await waitFor(() => cardsSince(ids.home, since), (rows) => rows.length === 1, 'the card in the first thread', 600);
    assert.deepEqual(await cardsSince(ids.projects, since), []);
    assert.deepEqual((await takesSince(since)).map((t) => t.kind), ['camera', 'mic']);
    await context.close();
  });
});

describe('on a narrow screen', () => {
  test('the Studio button makes room while a text is typed, and comes back when the field is empty', async () => {
    const { page, context } = await openAs(ids.home, { viewport: { width: 420, height: 760 } });
    const button = page.getByRole('button', { name: RECORD });
    await button.waitFor();
    const field = page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('A few words');
    await button.waitFor({ state: 'hidden' });
    await h.screenshot(page, 'studio-narrow-typing');
    await field.fill('');
    await button.waitFor();
    await context.close();
  });
});

describe('the prompter', () => {
  test('opens from "Read in the Studio", holds its pace between 80 and 220, and pauses on a tap while recording', async () => {
    const { page, context } = await openAs(ids.home);
    const hello = page.locator(`[data-message-id="${ids.adaHello}"]`);
    await hello.getByRole('article').click({ button: 'right', position: { x: 20, y: 10 } });
    await page.getByRole('menuitem', { name: 'Read in the Studio' }).click();
    const prompter = page.getByRole('region', { name: 'Prompter' });
    await prompter.waitFor();
    assert.match(await prompter.textContent(), /Scrolls by itself while you record · tap to pause/);
    const rate = page.getByTestId('prompter-rate');
    assert.equal(await rate.textContent(), '140 words a minute');
    for (let i = 0; i < 8; i++) await prompter.getByRole('button', { name: 'Faster' }).click();
    assert.equal(await rate.textContent(), '220 words a minute');
    for (let i = 0; i < 4; i++) await prompter.getByRole('button', { name: 'Slower' }).click();
    assert.equal(await rate.textContent(), '140 words a minute');
    for (let i = 0; i < 4; i++) await prompter.getByRole('button', { name: 'Slower' }).click();
    assert.equal(await rate.textContent(), '80 words a minute');
    await startTake(page, 'camera');
    await waitForLine(page, 'Recording · 0:01');
    await page.getByTestId('prompter-text').click();
    await prompter.getByText('Paused · tap to go on').waitFor();
    await h.screenshot(page, 'studio-prompter');
    await page.emulateMedia({ colorScheme: 'dark' });
    await h.screenshot(page, 'studio-prompter-night');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.getByRole('button', { name: STOP }).click();
    await prompter.getByRole('button', { name: 'Close the prompter' }).click();
    await prompter.waitFor({ state: 'detached' });
    await context.close();
  });
});

describe('playing a take', () => {
  test('the seeded take is prepared, then plays in the media sheet from its parts', async () => {
    const { page, context } = await openAs(ids.sales);
    const preview = page.getByRole('button', { name: 'Walkthrough of the quote — Play full screen' });
    await preview.waitFor();
    // The label of the preview while its parts are fetched, caught as it changes.
    await page.evaluate(() => {
      window.__labels = [];
      new MutationObserver(() => {
        for (const b of document.querySelectorAll('[data-artifact-kind="take"] button')) {
          const label = b.getAttribute('aria-label');
          if (window.__labels.at(-1) !== label) window.__labels.push(label);
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-label'] });
    });
    let release;
    const held = new Promise((go) => (release = go));
    const part = (url) => /\/storage\/v1\/object\/.*000000\.webm/.test(url.href);
    await page.route(part, async (route) => {
      await held;
      await route.continue();
    });
    await preview.click();
    await page.getByRole('button', { name: 'Walkthrough of the quote — Preparing the take…' }).waitFor();
    release();
    const video = page.locator('[data-media-sheet="video"] video');
    await video.waitFor();
    assert.match(await video.getAttribute('src'), /^blob:/);
    await waitFor(() => video.evaluate((v) => v.readyState), (state) => state >= 2, 'the video to load');
    assert.equal(await page.getByRole('dialog').getAttribute('aria-label'), 'Walkthrough of the quote');
    await h.screenshot(page, 'studio-take-playing');
    assert.deepEqual(await page.evaluate(() => window.__labels.filter((l) => l.includes('Preparing'))), ['Walkthrough of the quote — Preparing the take…']);
    await context.close();
  });
});
