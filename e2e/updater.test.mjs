// The update check and install of the real program, against a manifest served on the address
// the program checks. The program as built trusts only its own signing key, so a package signed
// with any other key is refused and nothing of the installed folder changes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { installProgram, makePackage, startUpdateServer } from './lib/update-server.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const built = process.env.VELL_BINARY ?? join(root, 'build/native/vell');

// Every file of a folder with its bytes, to see that nothing changed.
function snapshot(folder) {
  return readdirSync(folder, { recursive: true }).sort().map((name) => {
    try {
      return [name, readFileSync(join(folder, name)).toString('base64')];
    } catch {
      return [name, 'folder'];
    }
  });
}

describe('updates', () => {
  let work, installed, server, program, page;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'vell-e2e-update-'));
    installed = join(work, 'installed');
    // The program runs from a folder of its own, which an install would replace.
    process.env.VELL_BINARY = installProgram(installed, built);
    execFileSync('minisign', ['-G', '-W', '-f', '-p', join(work, 'other.pub'), '-s', join(work, 'other.key')], { stdio: 'ignore' });
    server = await startUpdateServer(makePackage(work, built, join(work, 'other.key')));
    // The harness takes the program's path when it is loaded.
    const { launch } = await import('./lib/harness.mjs');
    program = await launch();
    page = await program.appWindow();
  });

  after(async () => {
    await program?.stop();
    await server?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test('the check finds the newer version in the manifest', async () => {
    assert.deepEqual(await page.invoke('plugin:updater|check'), {
      ok: true,
      value: { version: '0.3.49', currentVersion: '0.3.48', body: 'Faster threads', date: '2026-12-20T10:00:00Z' },
    });
  });

  test('a package signed with another key is refused and nothing is installed', async () => {
    const before = snapshot(installed);
    assert.deepEqual(await page.invoke('plugin:updater|download_and_install'), {
      ok: false,
      value: "the update package's signature is not valid: the package was signed with another key",
    });
    assert.ok(server.requests.some((path) => path.endsWith('.tar.gz')), 'the package was downloaded');
    assert.deepEqual(snapshot(installed), before);
    assert.deepEqual(readdirSync(work).filter((name) => name.includes('.update-')), [], 'no unpacked folder is left');
  });
});
