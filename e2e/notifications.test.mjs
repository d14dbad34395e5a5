// A notification from the page reaches the desktop session's notification service: a test
// service on the program's own session bus records it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor } from './lib/harness.mjs';
import { startDesktopServices } from './lib/desktop-services.mjs';

describe('desktop notifications', () => {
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

  test('permission is granted and the notification carries the title and body', async () => {
    assert.deepEqual(await page.invoke('plugin:notification|is_permission_granted'), { ok: true, value: true });
    assert.deepEqual(await page.invoke('plugin:notification|request_permission'), { ok: true, value: 'granted' });
    const sent = await page.invoke('plugin:notification|notify', { options: { title: 'Alex · Launch', body: 'The draft is ready' } });
    assert.deepEqual(sent, { ok: true, value: null });
    await waitFor(() => desktop.calls.length > 0, { what: 'the notification at the service' });
    assert.deepEqual(desktop.calls, [{ app: 'Vell', summary: 'Alex · Launch', body: 'The draft is ready' }]);
  });
});
