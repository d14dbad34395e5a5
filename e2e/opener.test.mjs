// The opener plug-in in the real program: a file is shown by the session's file manager (a test
// service on the program's own session bus), and addresses outside the opener's scope are
// refused before anything is opened.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, waitFor } from './lib/harness.mjs';
import { startDesktopServices } from './lib/desktop-services.mjs';

describe('the system opener', () => {
  let program, page, desktop;

  before(async () => {
    program = await launch();
    page = await program.appWindow();
    desktop = await startDesktopServices(program);
  });

  after(async () => {
    desktop?.stop();
    await program?.stop();
  });

  test('a file is shown in its folder by the file manager', async () => {
    const take = join(program.home, '.vell', 'studio', 'sessions', 'take one', 'take.webm');
    mkdirSync(join(take, '..'), { recursive: true });
    writeFileSync(take, 'video');
    assert.deepEqual(await page.invoke('plugin:opener|reveal_item_in_dir', { path: take }), { ok: true, value: null });
    await waitFor(() => desktop.calls.length > 0, { what: 'the file manager call' });
    assert.deepEqual(desktop.calls, [{ show: [pathToFileURL(take).href] }]);
  });

  test('addresses outside the scope are refused', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'vell://new?agent=alex'])
      assert.deepEqual(await page.invoke('plugin:opener|open_url', { url }), { ok: false, value: `Not allowed to open url ${url}` });
    assert.deepEqual(await page.invoke('plugin:opener|reveal_item_in_dir', { path: '/no/such/file' }),
      { ok: false, value: 'the path does not exist: /no/such/file' });
  });
});
