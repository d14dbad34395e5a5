// The link-click rule in an app window: a link with target "_blank", or one clicked with Ctrl
// held, opens with the system (here a recording handler set as the session's default for
// https and mailto addresses) instead of in the window; so does the opener's open_url.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appOrigin, launch, waitFor } from './lib/harness.mjs';

// A desktop entry that writes every address it is given to a file, as the default handler.
function installRecorder(home) {
  const opened = join(home, 'opened.txt');
  const script = join(home, 'record-url');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(home, '.local/share/applications'), { recursive: true });
  writeFileSync(join(home, '.local/share/applications/vell-test-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n`);
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(join(home, '.config/mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=vell-test-recorder.desktop\nx-scheme-handler/mailto=vell-test-recorder.desktop\n');
  return () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
}

describe('link clicks in an app window', () => {
  let program, page, opened;

  before(async () => {
    program = await launch();
    opened = installRecorder(program.home);
    page = await program.appWindow();
  });

  after(async () => {
    await program?.stop();
  });

  async function click(href, { target = null, ctrl = false } = {}) {
    await page.execute((href, target) => {
      document.getElementById('vell-test-link')?.remove();
      const link = document.createElement('a');
      link.id = 'vell-test-link';
      link.href = href;
      link.textContent = 'a link';
      if (target) link.target = target;
      Object.assign(link.style, { position: 'fixed', left: '20px', top: '20px', zIndex: 99999, fontSize: '24px' });
      document.body.append(link);
    }, href, target);
    const element = await page.command('POST', '/element', { using: 'css selector', value: '#vell-test-link' });
    const id = Object.values(element)[0];
    if (!ctrl) return page.command('POST', `/element/${id}/click`, {});
    return page.command('POST', '/actions', { actions: [
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE009' }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'keyUp', value: '\uE009' }] },
      { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', origin: { 'element-6066-11e4-a52e-4f735466cecf': id }, x: 0, y: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] },
    ] });
  }

  test('a link with target _blank opens with the system, and the window stays on the app', async () => {
    await click('https://example.test/blank', { target: '_blank' });
    await waitFor(() => opened().includes('https://example.test/blank'), { what: 'the address at the handler' });
    assert.ok((await page.url()).startsWith(`${appOrigin}/index.html`));
  });

  test('a link clicked with Ctrl held opens with the system', async () => {
    await click('https://example.test/ctrl', { ctrl: true });
    await waitFor(() => opened().includes('https://example.test/ctrl'), { what: 'the address at the handler' });
    assert.ok((await page.url()).startsWith(`${appOrigin}/index.html`));
  });

  test('open_url hands a mail address to the system', async () => {
    assert.deepEqual(await page.invoke('plugin:opener|open_url', { url: 'mailto:ada@example.test' }), { ok: true, value: null });
    await waitFor(() => opened().includes('mailto:ada@example.test'), { what: 'the address at the handler' });
  });
});
