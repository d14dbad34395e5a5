// The desktop entry that makes the program the handler of vell links: once registered, opening
// a vell link through the desktop starts the program with the link as its argument, even when
// the program's path holds characters that desktop entries must escape.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { waitFor } from './lib/harness.mjs';

const register = join(dirname(fileURLToPath(import.meta.url)), '..', 'scripts', 'register-desktop-entry');
const home = mkdtempSync(join(tmpdir(), 'vell-e2e-desktop-'));
const environment = { ...process.env, HOME: home };
delete environment.XDG_DATA_HOME;
delete environment.XDG_CONFIG_HOME;
delete environment.XDG_DATA_DIRS;

// A stand-in for the program that writes down the arguments it was started with.
function standIn(folder) {
  mkdirSync(folder, { recursive: true });
  const program = join(folder, 'vell');
  const seen = join(folder, 'arguments');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$@" > '${seen.replaceAll("'", "'\\''")}'\n`);
  chmodSync(program, 0o755);
  return { program, seen };
}

describe('the desktop entry', () => {
  after(() => rmSync(home, { recursive: true, force: true }));

  for (const folder of ['plain', 'with "quotes" $dollar `tick` and \\backslash']) {
    test(`opening a vell link starts the program it names (${folder})`, async () => {
      const { program, seen } = standIn(join(home, 'programs', folder));
      execFileSync(register, [program], { env: environment });
      execFileSync(register, [program], { env: environment });  // safe to run again
      const handler = execFileSync('xdg-mime', ['query', 'default', 'x-scheme-handler/vell'], { env: environment });
      assert.equal(handler.toString().trim(), 'vell.desktop');
      execFileSync('gio', ['open', 'vell://tag/news?view=cards'], { env: environment, timeout: 10000 });
      const written = () => (existsSync(seen) ? readFileSync(seen, 'utf8') : '');
      await waitFor(() => written().endsWith('\n'), { what: 'the program to start' });
      assert.equal(written(), 'vell://tag/news?view=cards\n');
    });
  }
});
