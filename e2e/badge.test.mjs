// The page's badge count reaches the desktop session as the launcher-entry signal: a count
// shows, null removes it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { launch, waitFor } from './lib/harness.mjs';
import { programProcess } from './lib/program-process.mjs';

describe('the badge count', () => {
  let program, page, monitor;
  let seen = '';

  before(async () => {
    program = await launch();
    page = await program.appWindow();
    const bus = programProcess(program).env.DBUS_SESSION_BUS_ADDRESS;
    monitor = spawn('dbus-monitor', ['--address', bus, "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    monitor.stdout.on('data', (chunk) => { seen += chunk; });
    // The monitor listens once it hears a signal of its own.
    await waitFor(() => {
      execFileSync('dbus-send', ['--bus=' + bus, '--type=signal', '/probe', 'com.canonical.Unity.LauncherEntry.Update',
        'string:probe']);
      return seen.includes('probe');
    }, { what: 'the bus monitor', interval: 200 });
  });

  after(async () => {
    monitor?.kill();
    await program?.stop();
  });

  test('a count shows and null removes it', async () => {
    assert.deepEqual(await page.invoke('plugin:window|set_badge_count', { value: 3 }), { ok: true, value: null });
    await waitFor(() => /int64 3\s+\)[\s\S]*?count-visible"\s+variant\s+boolean true/.test(seen), { what: 'the count 3 on the bus' });
    assert.deepEqual(await page.invoke('plugin:window|set_badge_count', { value: null }), { ok: true, value: null });
    await waitFor(() => /boolean false/.test(seen), { what: 'the badge removed on the bus' });
    assert.match(seen, /string "application:\/\/app\.vell\.desktop\.desktop"/);
  });
});
