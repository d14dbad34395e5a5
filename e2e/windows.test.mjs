// App windows in the real program: the first window, New Window from the keyboard, the lead
// window changing when it closes, the layout kept across Quit and a new start, the window
// closed last, saving on focus loss, and a layout of windows that cannot be built.
//
// Keys and menu choices go through the X server (xdotool), as a user's would, so they pass
// through the window's menu accelerators; WebDriver's own key actions reach only the page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, appOrigin, temporaryHome, waitFor } from './lib/harness.mjs';

// The display is 1280x1024; the template's 1100x760 window centred on it stands here.
const centred = { x: 90, y: 132, width: 1100, height: 760 };
const threadA = '0f8c2d1e-3b4a-4c5d-8e9f-a0b1c2d3e4f5';
const threadB = '7a6b5c4d-3e2f-4a1b-9c8d-e7f6a5b4c3d2';

const layoutPath = (home) => join(home.home, '.config', 'app.vell.desktop', 'windows.json');
const readLayout = (home) => JSON.parse(readFileSync(layoutPath(home), 'utf8'));

function writeLayout(home, text) {
  mkdirSync(join(home.home, '.config', 'app.vell.desktop'), { recursive: true });
  writeFileSync(layoutPath(home), text);
}

// The X display of a launched program, read from its own environment.
function displayOf(program) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let environment;
    try {
      environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
    } catch {
      continue;
    }
    if (!environment.includes(`VELL_E2E_EXIT_FILE=${program.exitFile}`)) continue;
    const display = environment.find((entry) => entry.startsWith('DISPLAY='));
    if (display) return display.slice('DISPLAY='.length);
  }
  throw new Error('the program runs on no display that can be found');
}

// A user at the program's display.
class Desk {
  constructor(program) {
    this.display = displayOf(program);
  }

  xdotool(...args) {
    return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: this.display }, encoding: 'utf8' }).trim();
  }

  // The X window of the window labelled `label` (its role).
  windowOf(label) {
    const ids = this.xdotool('search', '--onlyvisible', '--name', 'Vell').split('\n').filter(Boolean);
    const roleOf = (id) => execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'],
      { env: { ...process.env, DISPLAY: this.display }, encoding: 'utf8' }).match(/= "(.*)"/)?.[1];
    const id = ids.find((candidate) => roleOf(candidate) === label);
    if (!id) throw new Error(`no window labelled ${label}`);
    return id;
  }

  // Gives the window the input focus and waits until it has it.
  async focus(label) {
    const id = this.windowOf(label);
    this.xdotool('windowfocus', '--sync', id);
    await waitFor(() => this.xdotool('getwindowfocus') === id, { what: `the focus on ${label}` });
  }

  async keys(...keys) {
    for (const key of keys) {
      this.xdotool('key', '--clearmodifiers', key);
      await sleep(250);
    }
  }

  // The last item of the first submenu ("Vell"): Quit.
  quit() { return this.keys('F10', 'Up', 'Return'); }

  // The last item of the fourth submenu ("Window"): Close Window.
  closeWindow() { return this.keys('F10', 'Right', 'Right', 'Right', 'Up', 'Return'); }
}

// Every window showing the app page, with its address and frame.
async function appWindows(session) {
  const windows = [];
  for (const handle of await session.handles()) {
    await session.switchTo(handle);
    const url = await session.url();
    if (!url.startsWith(`${appOrigin}/index.html`)) continue;
    const { x, y, width, height } = await session.command('GET', '/window/rect');
    windows.push({ handle, url, rect: { x, y, width, height } });
  }
  return windows.sort((a, b) => a.rect.x - b.rect.x);
}

async function waitForAppWindows(session, count) {
  return waitFor(async () => {
    const windows = await appWindows(session);
    return windows.length === count ? windows : null;
  }, { what: `${count} app windows` });
}

async function switchToLoaded(session, handle) {
  await session.switchTo(handle);
  await waitFor(() => session.execute(() => document.readyState === 'complete' && !!window.__VELL_SHELL__), {
    what: 'the page to load',
  });
}

const entry = (label, rect, thread = null) => ({ label, thread, ...rect });

describe('app windows', () => {
  const home = temporaryHome();
  after(() => home.remove());

  describe('in one run', () => {
    let program;
    let desk;
    before(async () => {
      program = await launch({ env: home.env });
      await program.appWindow();
      desk = new Desk(program);
    });
    after(() => program?.stop());

    test('the first start opens vell-1 centred at 1100x760 and windows.json already holds it', async () => {
      const windows = await waitForAppWindows(program.session, 1);
      assert.deepEqual(windows[0].rect, centred);
      assert.equal(windows[0].url, `${appOrigin}/index.html`);
      const layout = readLayout(home);
      assert.deepEqual(layout.open.map((saved) => saved.label), ['vell-1']);
      assert.equal(layout.last, null);
    });

    test('Ctrl+N opens vell-2 24 px right of and below the focused window', async () => {
      await desk.focus('vell-1');
      await desk.keys('ctrl+n');
      const windows = await waitForAppWindows(program.session, 2);
      assert.deepEqual(windows[1].rect, { ...centred, x: centred.x + 24, y: centred.y + 24 });
      assert.deepEqual(readLayout(home).open, [
        entry('vell-1', centred),
        entry('vell-2', { ...centred, x: centred.x + 24, y: centred.y + 24 }),
      ]);
    });

    test('closing the lead window tells the other page which window leads now', async () => {
      const [first, second] = await waitForAppWindows(program.session, 2);
      const session = program.session;
      await switchToLoaded(session, second.handle);
      assert.deepEqual(await session.invoke('window_is_lead', {}), { ok: true, value: false });
      await session.executeAsync(async () => {
        window.__leadEvents = [];
        await window.__VELL_SHELL__.listen('window-lead', (event) => window.__leadEvents.push(event.payload));
      });
      await desk.focus('vell-1');
      await desk.closeWindow();
      await waitForAppWindows(session, 1);
      await session.switchTo(second.handle);
      assert.deepEqual(await waitFor(() => session.execute(() => window.__leadEvents.length && window.__leadEvents)),
        ['vell-2']);
      assert.deepEqual(await session.invoke('window_is_lead', {}), { ok: true, value: true });
      const layout = readLayout(home);
      assert.deepEqual(layout.open.map((saved) => saved.label), ['vell-2']);
      assert.deepEqual(layout.last, entry('vell-1', centred));
    });
  });

  test('menu accelerators reach the focused page as "menu" events and leave the page its own keys', async () => {
    const program = await launch();
    try {
      const session = await program.appWindow();
      const desk = new Desk(program);
      await session.executeAsync(async () => {
        window.__menu = [];
        window.__keys = [];
        await window.__VELL_SHELL__.listen('menu', (event) => window.__menu.push(event.payload));
        document.addEventListener('keydown', (event) => {
          if (['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) return;
          if (event.ctrlKey || event.key === 'Escape') window.__keys.push(`${event.ctrlKey ? 'ctrl+' : ''}${event.shiftKey ? 'shift+' : ''}${event.key}`);
        });
        const field = document.createElement('textarea');
        field.id = 'e2e-field';
        document.body.append(field);
      });
      await desk.focus('vell-1');
      await desk.keys('ctrl+comma', 'ctrl+shift+n', 'ctrl+shift+r');
      assert.deepEqual(await waitFor(() => session.execute(() => window.__menu.length === 3 && window.__menu)),
        ['settings', 'new-thread', 'record']);
      await desk.keys('ctrl+shift+f', 'ctrl+1', 'ctrl+9', 'Escape');
      assert.deepEqual(await waitFor(() => session.execute(() => window.__keys.length >= 4 && window.__keys.slice(-4))),
        ['ctrl+shift+F', 'ctrl+1', 'ctrl+9', 'Escape']);
      assert.equal(await session.execute(() => window.__menu.length), 3);

      // Text editing keeps working in the page: typing, select all, cut and paste.
      await session.execute(() => document.getElementById('e2e-field').focus());
      desk.xdotool('type', '--delay', '50', 'hello');
      await desk.keys('ctrl+a', 'ctrl+x');
      assert.equal(await waitFor(() => session.execute(() => document.getElementById('e2e-field').value === '')), true);
      await desk.keys('ctrl+v', 'ctrl+v');
      assert.equal(await waitFor(() => session.execute(() => document.getElementById('e2e-field').value)), 'hellohello');
      assert.equal((await appWindows(session)).length, 1);
    } finally {
      await program.stop();
    }
  });

  test('Quit from the menu keeps both windows, and the next start restores them in order with their threads',
    async () => {
      const fresh = temporaryHome();
      try {
        let program = await launch({ env: fresh.env });
        try {
          await program.appWindow();
          const desk = new Desk(program);
          await desk.focus('vell-1');
          await desk.keys('ctrl+n');
          const [first, second] = await waitForAppWindows(program.session, 2);
          await switchToLoaded(program.session, first.handle);
          assert.deepEqual(await program.session.invoke('window_thread', { thread: threadA }), { ok: true, value: null });
          await switchToLoaded(program.session, second.handle);
          assert.deepEqual(await program.session.invoke('window_thread', { thread: threadB }), { ok: true, value: null });
          await desk.focus('vell-2');
          await desk.quit();
          assert.equal(await program.exited(), 0);
        } finally {
          await program.stop();
        }
        const moved = { ...centred, x: centred.x + 24, y: centred.y + 24 };
        assert.deepEqual(readLayout(fresh), { open: [entry('vell-1', centred, threadA), entry('vell-2', moved, threadB)], last: null });

        program = await launch({ env: fresh.env });
        try {
          await program.appWindow();
          const [first, second] = await waitForAppWindows(program.session, 2);
          assert.deepEqual(first.rect, centred);
          assert.equal(first.url, `${appOrigin}/index.html?thread=${threadA}`);
          assert.deepEqual(second.rect, moved);
          assert.equal(second.url, `${appOrigin}/index.html?thread=${threadB}`);
          await switchToLoaded(program.session, first.handle);
          assert.deepEqual(await program.session.invoke('window_is_lead', {}), { ok: true, value: true });
          await switchToLoaded(program.session, second.handle);
          assert.deepEqual(await program.session.invoke('window_is_lead', {}), { ok: true, value: false });
        } finally {
          await program.stop();
        }
      } finally {
        fresh.remove();
      }
    });

  test('the window closed last is remembered, and the next start opens vell-1 where it stood', async () => {
    const fresh = temporaryHome();
    const place = { x: 200, y: 150, width: 1100, height: 760 };
    try {
      let program = await launch({ env: fresh.env });
      try {
        await program.appWindow();
        const desk = new Desk(program);
        desk.xdotool('windowmove', '--sync', desk.windowOf('vell-1'), place.x, place.y);
        await desk.focus('vell-1');
        await desk.closeWindow();
        // With no other window open, closing the last app window ends the program.
        assert.equal(await program.exited(), 0);
        assert.deepEqual(readLayout(fresh), { open: [], last: entry('vell-1', place) });
      } finally {
        await program.stop();
      }
      program = await launch({ env: fresh.env });
      try {
        await program.appWindow();
        const windows = await waitForAppWindows(program.session, 1);
        assert.deepEqual(windows[0].rect, place);
        assert.equal(windows[0].url, `${appOrigin}/index.html`);
        assert.equal(readLayout(fresh).open[0].label, 'vell-1');
      } finally {
        await program.stop();
      }
    } finally {
      fresh.remove();
    }
  });

  test('a window losing focus saves the layout', async () => {
    const fresh = temporaryHome();
    const place = { x: 300, y: 200, width: 1100, height: 760 };
    try {
      const program = await launch({ env: fresh.env });
      try {
        await program.appWindow();
        const desk = new Desk(program);
        await desk.focus('vell-1');
        desk.xdotool('windowmove', '--sync', desk.windowOf('vell-1'), place.x, place.y);
        // Focusing the driver's own window takes the focus from vell-1.
        await desk.focus('automation-1');
        assert.deepEqual(await waitFor(() => {
          const layout = readLayout(fresh);
          return layout.open[0]?.x === place.x && layout;
        }), { open: [entry('vell-1', place)], last: null });
      } finally {
        await program.stop();
      }
    } finally {
      fresh.remove();
    }
  });

  test('a layout whose every window fails to build still opens one fresh window', async () => {
    const fresh = temporaryHome();
    try {
      writeLayout(fresh, JSON.stringify({
        open: [
          { label: '', thread: threadA, x: 10, y: 10, width: 900, height: 700 },
          { label: '', thread: null, x: 40, y: 40, width: 900, height: 700 },
        ],
        last: null,
      }));
      const program = await launch({ env: fresh.env });
      try {
        await program.appWindow();
        const windows = await waitForAppWindows(program.session, 1);
        assert.deepEqual(windows[0].rect, centred);
        assert.equal(windows[0].url, `${appOrigin}/index.html`);
        assert.deepEqual(readLayout(fresh).open.map((saved) => saved.label), ['vell-1']);
      } finally {
        await program.stop();
      }
    } finally {
      fresh.remove();
    }
  });
});
