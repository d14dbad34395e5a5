// The program built to trust the test signing key of fixtures/updater-test.{pub,key} in place of
// the product's key, in a build folder of its own (kept between runs, so later builds only
// redo what changed). Only the update-install test runs it; the key is never a product's.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const testSecretKey = join(root, 'e2e/fixtures/updater-test.key');

export function buildWithTestKey() {
  const folder = process.env.VELL_E2E_TEST_KEY_BUILD ?? join(root, 'build/e2e-test-key');
  const publicKey = Buffer.from(readFileSync(join(root, 'e2e/fixtures/updater-test.pub'))).toString('base64');
  execFileSync('cmake', ['-S', join(root, 'native'), '-B', folder, `-DVELL_UPDATER_PUBKEY=${publicKey}`,
    `-DVELL_WEB_DIST=${join(root, 'web/dist')}`, '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
    // The update server listens on the program's back-end address, so the build must name it.
    `-DVELL_BACKEND_URL=${process.env.VELL_BACKEND_URL ?? 'http://127.0.0.1:54321'}`], { stdio: 'ignore' });
  execFileSync('cmake', ['--build', folder, '-j', '8', '--target', 'vell'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return join(folder, 'vell');
}
