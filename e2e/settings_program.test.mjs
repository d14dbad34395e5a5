// The settings screen in the real program under Xvfb: "Settings…" from the menu opens it on
// its first tab, a tab asked for by a menu id opens on that tab, a screenshot of each tab
// for the owner in day and in night style, and a space picture picked from a file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { Desk } from './lib/desk.mjs';
import { ids } from './lib/seeded.mjs';

const tabs = ['Account', 'Agents', 'Access', 'Rules', 'People', 'Groups', 'Supervision', 'Models', 'Connectors', 'Devices'];

describe('settings in the program', () => {
  let b;
  let program;
  let page;

  before(async () => {
    b = await startProgramBackend();
    program = await launch();
    page = await program.appWindow();
    await b.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute(() => document.readyState === 'complete' && !!localStorage.getItem('vell.session')), { what: 'the signed-in page' });
  });
  after(async () => {
    await program?.stop();
    await b?.stop();
  });

  const shownTab = () => page.execute(() => document.querySelector('[role="tab"][aria-selected="true"]')?.textContent ?? null);

  test('"Settings…" from the menu opens the settings on Account', async () => {
    const desk = new Desk(program);
    // The sidebar's settings button stands once the signed-in shell (and its menu listener) is up.
    await waitFor(() => page.execute(() => !!document.querySelector('button[aria-label="Settings"]')), { what: 'the signed-in shell' });
    await desk.focusWindow();
    await desk.keys('ctrl+comma');
    await waitFor(() => page.execute(() => !!document.querySelector('[data-testid="settings-screen"]')), { what: 'the settings screen' });
    await waitFor(async () => (await shownTab()) === 'Account', { what: 'the Account tab' });
    assert.deepEqual(await waitFor(() => page.execute(() => {
      const names = [...document.querySelectorAll('[role="tab"]')].map((t) => t.textContent);
      return names.length === 10 && names;
    }), { what: 'ten tabs' }), tabs);
  });

  test('a menu id naming a tab opens that tab, and every tab is shot in day and night', async () => {
    for (const [theme, label] of [['day', 'Day'], ['night', 'Night']]) {
      // Picked on the style card, as a person would.
      await page.execute((id) => window.dispatchEvent(new CustomEvent('vell:menu', { detail: id })), 'settings:family');
      await waitFor(() => page.execute((text) => {
        const radio = [...document.querySelectorAll('[role="radio"]')].find((r) => r.textContent.startsWith(text));
        radio?.click();
        return radio?.getAttribute('aria-checked') === 'true';
      }, label), { what: `the ${label} style` });
      assert.equal(await page.execute(() => document.documentElement.getAttribute('data-theme')), theme);
      for (const [index, name] of tabs.entries()) {
        const key = ['family', 'agents', 'access', 'rules', 'people', 'groups', 'supervision', 'models', 'connectors', 'runners'][index];
        await page.execute((id) => window.dispatchEvent(new CustomEvent('vell:menu', { detail: id })), `settings:${key}`);
        await waitFor(async () => (await shownTab()) === name, { what: `the ${name} tab` });
        await waitFor(() => page.execute((tab) => {
          if (tab === 'family') return !!document.querySelector('input[autocomplete="given-name"]:not([disabled])');
          if (tab === 'people') return document.querySelectorAll('nav button').length >= 4;
          return true;
        }, key), { what: `the ${name} tab's data` });
        // Named, not shown as its tag, though the program runs under a POSIX locale.
        if (key === 'family') assert.ok(await page.execute(() => document.querySelector('#settings-pane').textContent.includes('British English')), 'the space language by its name');
        await new Promise((r) => setTimeout(r, 400));
        await page.screenshot(`program-settings-${key}-${theme}`);
      }
    }
  });

  // The page reads the picked file's first bytes before anything is stored.
  test('a space picture picked from a file is checked by its bytes and stored', async () => {
    const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
      + '1f15c4890000000d49444154789c6360f8cfc0f01f0005000201a5c2b6d70000000049454e44ae426082', 'hex');
    const files = { svg: join(program.home, 'face.png'), png: join(program.home, 'real face.png') };
    writeFileSync(files.svg, '<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>');
    writeFileSync(files.png, png);
    await page.execute((id) => window.dispatchEvent(new CustomEvent('vell:menu', { detail: id })), 'settings:family');
    await waitFor(async () => (await shownTab()) === 'Account', { what: 'the Account tab' });
    const spaceCard = 'section:has(input[type="file"][accept="image/png,image/jpeg,image/webp,image/gif"])';
    const pick = async (file) => {
      const input = await waitFor(() => page.command('POST', '/element', { using: 'css selector', value: `${spaceCard} input[type="file"]` }),
        { what: 'the space picture\'s file field' });
      await page.command('POST', `/element/${Object.values(input)[0]}/value`, { text: file });
    };
    const seen = () => page.execute((card) => {
      const section = document.querySelector(card);
      return {
        alert: section?.querySelector('[role="alert"]')?.textContent ?? null,
        removable: [...(section?.querySelectorAll('button') ?? [])].some((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === 'Remove the picture'),
        picture: section?.querySelector('button[aria-label="Choose the picture of the space"] img')?.getAttribute('src') ?? null,
      };
    }, spaceCard);

    await pick(files.svg);
    assert.deepEqual(await waitFor(async () => { const now = await seen(); return now.alert && now; }, { what: 'the refusal' }),
      { alert: 'Choose a PNG, JPEG, WebP or GIF picture.', removable: false, picture: null });
    await pick(files.png);
    const stored = await waitFor(async () => { const now = await seen(); return now.removable && now; }, { what: 'the stored picture', timeout: 20_000 })
      .catch(async (error) => { throw new Error(`${error.message}: ${JSON.stringify(await seen())}`); });
    assert.equal(stored.alert, null);
    assert.match(stored.picture, new RegExp(`/storage/v1/object/public/avatars/${ids.owner}/[0-9a-f-]{36}\\.png$`));
    await page.screenshot('program-settings-space-picture');
  });
});
