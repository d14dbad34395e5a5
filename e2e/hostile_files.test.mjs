// The real program started on settings files that someone tampered with: whatever stands in
// place of windows.json, the program starts and shows a window, without waiting.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, appOrigin, temporaryHome, waitFor } from './lib/harness.mjs';

const layoutFolder = (home) => join(home.home, '.config', 'app.vell.desktop');
const layoutPath = (home) => join(layoutFolder(home), 'windows.json');
const entry = (n, size = 700) => ({ label: `vell-${n}`, thread: null, x: 20 + n, y: 20 + n, width: size, height: size });

// Every window showing the app page.
async function appWindows(session) {
  const windows = [];
  for (const handle of await session.handles()) {
    await session.switchTo(handle);
    if (!(await session.url()).startsWith(`${appOrigin}/index.html`)) continue;
    windows.push({ handle, rect: await session.command('GET', '/window/rect') });
  }
  return windows;
}

// Starts the program on a home prepared by `prepare`, and hands it to `check`.
async function startedOn(prepare, check) {
  const home = temporaryHome();
  try {
    mkdirSync(layoutFolder(home), { recursive: true });
    prepare(home);
    const program = await launch({ env: home.env });
    try {
      const page = await program.appWindow();
      await check({ program, page, home });
      assert.equal(program.exitCode(), null, 'the program still runs');
    } finally {
      await program.stop();
    }
  } finally {
    home.remove();
  }
}

describe('a tampered windows.json', () => {
  test('a folder in its place starts the program with one fresh window', () =>
    startedOn((home) => mkdirSync(join(layoutPath(home), 'inside'), { recursive: true }), async ({ page }) => {
      assert.equal((await appWindows(page)).length, 1);
    }));

  test('a FIFO in its place does not hold the start', () =>
    startedOn((home) => execFileSync('mkfifo', [layoutPath(home)]), async ({ page }) => {
      assert.equal((await appWindows(page)).length, 1);
    }));

  test('a layout of 5,000 windows restores the first eight, and the next save keeps only those', () =>
    startedOn((home) => {
      const open = Array.from({ length: 5000 }, (_, i) => entry(i + 1));
      writeFileSync(layoutPath(home), JSON.stringify({ open, last: null }));
    }, async ({ page, home }) => {
      const windows = await waitFor(async () => {
        const found = await appWindows(page);
        return found.length === 8 && found;
      }, { what: 'eight app windows' });
      await page.switchTo(windows[0].handle);
      assert.deepEqual(await page.invoke('window_thread', { thread: null }), { ok: true, value: null });
      const saved = JSON.parse(readFileSync(layoutPath(home), 'utf8'));
      assert.deepEqual(saved.open.map((e) => e.label), Array.from({ length: 8 }, (_, i) => `vell-${i + 1}`));
    }));

  test('a saved size of 40000 by 40000 opens the window within the screen', () =>
    startedOn((home) => {
      writeFileSync(layoutPath(home), JSON.stringify({ open: [entry(1, 40000)], last: null }));
    }, async ({ page }) => {
      const [window] = await appWindows(page);
      // The display is 1280 by 1024.
      assert.ok(window.rect.width <= 1280 && window.rect.height <= 1024, JSON.stringify(window.rect));
    }));
});
