// App windows share one page process; a crash of it brings every app window back on its
// thread, with one line in the runner log. The program runs here without the driver: the
// driver ends its session at a page crash, and its own blank view would add a process.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { programPath, startDisplay, temporaryHome, waitFor } from './lib/harness.mjs';

const threads = ['0f8c2d1e-3b4a-4c5d-8e9f-a0b1c2d3e4f5', '7a6b5c4d-3e2f-4a1b-9c8d-e7f6a5b4c3d2', null];
const layout = {
  open: threads.map((thread, index) => ({ label: `vell-${index + 1}`, thread, x: 20 * index, y: 20 * index, width: 900, height: 700 })),
  last: null,
};

const status = (pid) => { try { return readFileSync(`/proc/${pid}/status`, 'utf8'); } catch { return ''; } };
const parentOf = (pid) => Number(status(pid).match(/^PPid:\s+(\d+)/m)?.[1] ?? 0);
const nameOf = (pid) => status(pid).match(/^Name:\s+(.*)$/m)?.[1] ?? '';
const processes = () => readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);

function programPid(home) {
  for (const pid of processes()) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== programPath) continue;
      if (readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home.home}`)) return pid;
    } catch { /* gone, or not ours */ }
  }
  return null;
}

// The page processes the program started (directly or through a sandbox launcher).
function pageProcesses(own) {
  const descends = (pid) => {
    for (let at = pid; at > 1; at = parentOf(at)) if (at === own) return true;
    return false;
  };
  return processes().filter((pid) => nameOf(pid).startsWith('WebKitWebProces') && descends(pid));
}

let display;
let home;
let child;
before(async () => {
  display = await startDisplay();
  home = temporaryHome();
  mkdirSync(join(home.home, '.config', 'app.vell.desktop'), { recursive: true });
  writeFileSync(join(home.home, '.config', 'app.vell.desktop', 'windows.json'), JSON.stringify(layout));
  mkdirSync(join(home.home, 'Library', 'Logs'), { recursive: true });
  child = spawn('dbus-run-session', ['--', programPath], {
    env: { ...process.env, ...home.env, DISPLAY: display.display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1', LIBGL_ALWAYS_SOFTWARE: '1' },
    stdio: 'ignore',
    detached: true,
  });
});
after(async () => {
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
  await display?.stop();
  home?.remove();
});

test('a crash of the shared page process reloads every app window on its thread, logged once', async () => {
  const own = await waitFor(() => programPid(home), { what: 'the program' });
  // Three app windows, one page process; it has loaded the page once it holds its scripts' heap.
  const [first] = await waitFor(() => { const found = pageProcesses(own); return found.length === 1 && found; },
    { what: 'one page process' });
  await new Promise((resolve) => setTimeout(resolve, 3000));
  assert.deepEqual(pageProcesses(own), [first], 'the later app windows started no page process of their own');

  process.kill(first, 'SIGKILL');
  const logFile = join(home.home, 'Library', 'Logs', 'vell-runner-app.log');
  const logLines = () => (existsSync(logFile) ? readFileSync(logFile, 'utf8').split('\n') : [])
    .filter((line) => line.includes('page process ended'));
  await waitFor(() => logLines().length > 0, { what: 'the log line' });
  const [second] = await waitFor(() => { const found = pageProcesses(own); return found.length === 1 && found; },
    { what: 'a new page process' });
  assert.notEqual(second, first);
  assert.match(logLines()[0], /app: the page process ended unexpectedly; 3 windows reloaded$/);
  await new Promise((resolve) => setTimeout(resolve, 2000));
  assert.equal(logLines().length, 1, 'one line for the one crash');

  // Quit: the layout saved at the end still has every window on its thread.
  process.kill(own, 'SIGTERM');
  await waitFor(() => programPid(home) === null, { what: 'the program to end' });
  const saved = JSON.parse(readFileSync(join(home.home, '.config', 'app.vell.desktop', 'windows.json'), 'utf8'));
  assert.deepEqual(saved.open.map((window) => window.thread), threads);
});
