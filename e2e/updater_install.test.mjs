// A signed update installed by the real program: the check finds it, the package is verified
// against the key the program trusts and replaces the installed folder, and the restart that
// follows runs the program now installed. The program is built for this test to trust the test
// key (lib/test-key-build.mjs); the product's own key signs nothing here.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { programProcess, windowPlaces } from './lib/program-process.mjs';
import { buildWithTestKey, testSecretKey } from './lib/test-key-build.mjs';
import { installProgram, makePackage, startUpdateServer } from './lib/update-server.mjs';

const centred = '1100x760+90+132';

describe('a signed update', () => {
  let work, installed, server, program, page, waitFor;

  before(async () => {
    const built = buildWithTestKey();
    work = mkdtempSync(join(tmpdir(), 'vell-e2e-install-'));
    installed = join(work, 'installed');
    process.env.VELL_BINARY = installProgram(installed, built);
    server = await startUpdateServer(makePackage(work, built, testSecretKey));
    // The harness takes the program's path when it is loaded.
    const harness = await import('./lib/harness.mjs');
    waitFor = harness.waitFor;
    program = await harness.launch();
    page = await program.appWindow();
  }, { timeout: 20 * 60 * 1000 });

  after(async () => {
    await program?.stop();
    await server?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test('is installed in place of the installed folder and runs after the restart', async () => {
    assert.equal((await page.invoke('plugin:updater|check')).value?.version, '0.3.49');
    assert.deepEqual(await page.invoke('plugin:updater|download_and_install'), { ok: true, value: null });
    assert.equal(readFileSync(join(installed, 'VERSION'), 'utf8'), '0.3.49\n');
    assert.equal(readFileSync(join(installed, 'runner', 'vell-runner.mjs'), 'utf8'), '// 0.3.49\n');
    assert.deepEqual(readdirSync(work).filter((name) => name.includes('.update-')), [], 'the old folder is gone');
    // The running program's file was the old one, now removed.
    assert.match(readlinkSync(`/proc/${programProcess(program).pid}/exe`), /\(deleted\)$/);

    await page.execute(() => {
      setTimeout(() => window.__VELL_SHELL__.invoke('plugin:process|restart'), 200);
      return true;
    });
    await waitFor(() => JSON.stringify(windowPlaces(program.display)) === JSON.stringify([centred]),
      { what: 'the window of the restarted program', timeout: 30000 });
    assert.equal(readlinkSync(`/proc/${programProcess(program).pid}/exe`), join(installed, 'vell'));
    assert.ok(existsSync(join(installed, 'VERSION')));
  });
});
