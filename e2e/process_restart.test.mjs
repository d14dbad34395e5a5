// The page's restart through the process plug-in: the program saves its windows, ends and comes
// back in the same process slot with the same windows (the thread of each one kept).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { programProcess, windowPlaces } from './lib/program-process.mjs';

const thread = '0f8c2d1e-3b4a-4c5d-8e9f-a0b1c2d3e4f5';
const layoutFile = (program) => join(program.home, '.config', 'app.vell.desktop', 'windows.json');

// The first window stands centred on the 1280x1024 display, the second 24 pixels right and
// down; the driver's own view of the first process stands at the origin.
const places = ['1100x760+114+156', '1100x760+90+132'];
const driverView = '1100x760+0+0';

describe('restart from the page', () => {
  let program, page;

  before(async () => {
    program = await launch();
    page = await program.appWindow();
  });

  after(async () => {
    await program?.stop();
  });

  test('brings the program back with the same windows', async () => {
    assert.deepEqual(await page.invoke('window_open', { thread }), { ok: true, value: null });
    await waitFor(() => places.every((place) => windowPlaces(program.display).includes(place)), { what: 'two app windows' });
    assert.ok(windowPlaces(program.display).includes(driverView));
    const { pid } = programProcess(program);
    // The layout on disk is written again as the loop ends, before the new process reads it.
    rmSync(layoutFile(program), { force: true });

    // The promise of restart never settles, and the process it runs in is replaced, so the call
    // is made just after the driver has its answer.
    await page.execute(() => {
      setTimeout(() => window.__VELL_SHELL__.invoke('plugin:process|restart'), 200);
      return true;
    });

    // The new process has no view of the driver's: only the two app windows, where they stood.
    await waitFor(() => JSON.stringify(windowPlaces(program.display)) === JSON.stringify(places),
      { what: 'the two app windows of the new process', timeout: 30000 });
    assert.equal(programProcess(program).pid, pid, 'the program started again in place of itself');
    assert.equal(program.exitCode(), null, 'the program did not end');
    const layout = JSON.parse(readFileSync(layoutFile(program), 'utf8'));
    assert.deepEqual(layout.open.map((entry) => entry.thread ?? null).sort(), [null, thread].sort());
  });
});
