// The signed-in shell in the real program: the sidebar after sign-in, a launch link that opens
// its new thread, the unread badge on the desktop's launcher-entry signal, and "Open in new
// window" opening a second window on that thread, kept in windows.json.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { programProcess, windowPlaces } from './lib/program-process.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { ids } from './lib/seeded.mjs';

const layoutOf = (program) => JSON.parse(readFileSync(join(program.home, '.config', 'app.vell.desktop', 'windows.json'), 'utf8'));

describe('the signed-in shell in the program', () => {
  let backend, program, page, monitor;
  let bus = '';

  before(async () => {
    backend = await startProgramBackend();
    program = await launch({ args: ['vell://new?agent=ada&title=From%20a%20link&text=Drafted%20here'] });
    page = await program.appWindow();
    const address = programProcess(program).env.DBUS_SESSION_BUS_ADDRESS;
    monitor = spawn('dbus-monitor', ['--address', address, "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    monitor.stdout.on('data', (chunk) => { bus += chunk; });
    await waitFor(() => {
      execFileSync('dbus-send', ['--bus=' + address, '--type=signal', '/probe', 'com.canonical.Unity.LauncherEntry.Update', 'string:probe']);
      return bus.includes('probe');
    }, { what: 'the bus monitor', interval: 200 });
    await backend.signInProgram(page, 'owner@vell.test');
  });

  after(async () => {
    monitor?.kill();
    await program?.stop();
    await backend?.stop();
  });

  test('after sign-in the window shows the sidebar, and the launch link opened its new thread', async () => {
    await waitFor(() => page.execute(() => !!document.querySelector('nav[aria-label="Groups"] section[aria-label="Agents"]')),
      { what: 'the sidebar', timeout: 30_000 });
    const opened = await waitFor(() => page.execute(() => {
      const row = document.querySelector('nav[aria-label="Groups"] button[data-row][aria-current="true"]');
      return row?.textContent?.includes('From a link') ? row.dataset.row : null;
    }), { what: 'the linked thread, open', timeout: 20_000 });
    assert.equal(await page.execute(() => new URLSearchParams(location.search).get('thread')), opened);
    assert.equal((await page.invoke('link_take', {})).value, null, 'the link was taken');
    const owner = await backend.userClient('owner@vell.test');
    const { data } = await owner.from('conversations').select('kind, title').eq('id', opened).single();
    assert.deepEqual(data, { kind: 'group', title: 'From a link' });
    await page.screenshot('program-shell');
  });

  test('the unread count reaches the launcher entry', async () => {
    await waitFor(() => /int64 [1-9]\d*\s+\)[\s\S]*?count-visible"\s+variant\s+boolean true/.test(bus),
      { what: 'a count on the launcher entry', timeout: 20_000 });
  });

  test('"Open in new window" opens a second app window on that thread, and windows.json keeps it', async () => {
    await page.execute((id) => {
      const row = document.querySelector(`button[data-row="${id}"]`);
      const rect = row.getBoundingClientRect();
      row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: rect.left + 40, clientY: rect.top + 10 }));
    }, ids.home);
    const items = await waitFor(() => page.execute(() => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((i) => i.textContent)),
      { what: 'the thread menu' });
    assert.equal(items[0], 'Open in new window');
    const windows = windowPlaces(program.display).length;
    await page.execute(() => document.querySelector('[role="menu"] [role="menuitem"]').click());
    // The new window is the program's own, not the driver's: it is seen on the display.
    await waitFor(() => windowPlaces(program.display).length === windows + 1, { what: 'a second app window on the display' });
    await waitFor(() => layoutOf(program).open.some((entry) => entry.thread === ids.home), { what: 'windows.json to hold the thread' });
    const layout = layoutOf(program);
    assert.deepEqual(layout.open.map((e) => e.label), ['vell-1', 'vell-2']);
    assert.equal(layout.open[1].thread, ids.home);
    // The first window still reports its own thread.
    assert.notEqual(layout.open[0].thread, ids.home);
  });
});

// The program's windows are at least 720 pixels wide, so its switcher is always the floating box.
describe('a member in the program', () => {
  let backend, program, page;

  before(async () => {
    backend = await startProgramBackend();
    program = await launch({ args: ['vell://new?agent=ada&title=Not%20for%20members'] });
    page = await program.appWindow();
    await backend.signInProgram(page, 'member@vell.test');
  });

  after(async () => {
    await program?.stop();
    await backend?.stop();
  });

  test('a new-thread link is taken but makes nothing for a member who is not the owner', async () => {
    await waitFor(() => page.execute(() => !!document.querySelector('nav[aria-label="Groups"] section[aria-label="Agents"]')),
      { what: 'the sidebar', timeout: 30_000 });
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal((await page.invoke('link_take', {})).value, null, 'the page took the link');
    const owner = await backend.userClient('owner@vell.test');
    const { data } = await owner.from('conversations').select('id').eq('title', 'Not for members');
    assert.deepEqual(data, []);
  });

  test('a window opened on a thread shows that thread, not the first one', async () => {
    await page.execute((id) => { location.href = `index.html?thread=${id}`; }, ids.projects);
    await waitFor(() => page.execute((id) => document.querySelector(`button[data-row="${id}"]`)?.getAttribute('aria-current') === 'true', ids.projects),
      { what: 'the window\'s thread shown', timeout: 30_000 });
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await page.execute(() => document.querySelectorAll('button[data-row][aria-current="true"]').length), 1);
    assert.equal(await page.execute(() => new URLSearchParams(location.search).get('thread')), ids.projects);
  });

  test('the space switcher opens below its button, lists the space checked and "New space", and closes on Escape with the focus back', async () => {
    await waitFor(() => page.execute(() => !!document.querySelector('nav[aria-label="Groups"] section[aria-label="Agents"]')),
      { what: 'the sidebar', timeout: 30_000 });
    await page.execute(() => {
      const button = document.querySelector('button[aria-label="Spaces"]');
      button.focus();
      button.click();
    });
    const menu = await waitFor(() => page.execute(() => {
      const menu = document.querySelector('[role="menu"][aria-label="Spaces"]');
      if (!menu) return null;
      const items = [...menu.querySelectorAll('[role^="menuitem"]')];
      return { items: items.map((i) => [i.textContent, i.getAttribute('aria-checked')]), focused: document.activeElement === items[0] };
    }), { what: 'the space menu' });
    assert.deepEqual(menu, { items: [['Maison Test', 'true'], ['New space', null]], focused: true });
    await page.screenshot('program-shell-space-menu');
    // A letter moves the focus to the item starting with it.
    assert.equal(await page.execute(() => {
      document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', bubbles: true, cancelable: true }));
      return document.activeElement?.textContent;
    }), 'New space');
    await page.execute(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    await waitFor(() => page.execute(() => !document.querySelector('[role="menu"]') && document.activeElement?.getAttribute('aria-label') === 'Spaces'),
      { what: 'the menu closed and the focus back on its button' });
  });
});
