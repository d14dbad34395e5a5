// A notification from the page reaches the desktop session's notification service: a test
// service on the program's own session bus records it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, waitFor } from './lib/harness.mjs';
import { programProcess } from './lib/program-process.mjs';

const here = dirname(fileURLToPath(import.meta.url));

describe('desktop notifications', () => {
  let program, page, service;
  const received = [];

  before(async () => {
    program = await launch();
    page = await program.appWindow();
    const bus = programProcess(program).env.DBUS_SESSION_BUS_ADDRESS;
    assert.ok(bus, 'the program runs on a session bus');
    service = spawn('/usr/bin/python3', [join(here, 'lib/notification-service.py'), bus], { stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = createInterface({ input: service.stdout });
    const ready = new Promise((done) => lines.on('line', (line) => (line === 'ready' ? done() : received.push(JSON.parse(line)))));
    await ready;
  });

  after(async () => {
    service?.kill();
    await program?.stop();
  });

  test('permission is granted and the notification carries the title and body', async () => {
    assert.deepEqual(await page.invoke('plugin:notification|is_permission_granted'), { ok: true, value: true });
    assert.deepEqual(await page.invoke('plugin:notification|request_permission'), { ok: true, value: 'granted' });
    const sent = await page.invoke('plugin:notification|notify', { options: { title: 'Alex · Launch', body: 'The draft is ready' } });
    assert.deepEqual(sent, { ok: true, value: null });
    await waitFor(() => received.length > 0, { what: 'the notification at the service' });
    assert.deepEqual(received, [{ app: 'Vell', summary: 'Alex · Launch', body: 'The draft is ready' }]);
  });
});
