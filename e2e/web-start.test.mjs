// The page's start in headless Chromium against a local back end of its own: a window fetches
// the text table of its own language only and draws nothing before it has it (no English flash
// in a French or Dutch window, no raw keys); the screens it does not show at start are chunks of
// their own, fetched once the window is idle, and then open without fetching any code.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

// Every text the page ever draws, from its first mutation on: the visible text and the labels.
const recordTexts = `(() => {
  const seen = window.__texts = [];
  const take = () => {
    const root = document.getElementById('root');
    if (!root || !root.firstChild) return;
    const labels = [...root.querySelectorAll('[aria-label],[title],[placeholder]')]
      .map((e) => [e.getAttribute('aria-label'), e.getAttribute('title'), e.getAttribute('placeholder')].filter(Boolean).join(' '));
    seen.push(root.innerText + '\\n' + labels.join('\\n'));
  };
  new MutationObserver(take).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
})();`;

const scripts = (page) => {
  const fetched = [];
  page.on('request', (r) => {
    if (r.resourceType() === 'script') fetched.push(new URL(r.url()).pathname);
  });
  return fetched;
};

const tables = (fetched) => fetched.map((path) => path.match(/\/texts-(\w+)-/)?.[1]).filter(Boolean);

// Texts of the signed-in shell and the sign-in screen per language, and words of the others
// that must never show in that window. Keys are camel-case words the table never shows.
const languages = [
  { locale: 'en-US', lang: 'en', settings: 'Settings', signIn: 'Sign in to Vell', never: ['Réglages', 'Instellingen', 'Se déconnecter', 'Afmelden'] },
  { locale: 'fr-BE', lang: 'fr', settings: 'Réglages', signIn: 'Se connecter à Vell', never: ['Settings', 'Sign out', 'Sign in to Vell', 'Instellingen', 'Afmelden'] },
  { locale: 'nl-NL', lang: 'nl', settings: 'Instellingen', signIn: 'Aanmelden bij Vell', never: ['Settings', 'Sign out', 'Sign in to Vell', 'Réglages', 'Se déconnecter'] },
];
const KEYS = ['signOut', 'signInTitle', 'noThread', 'newThread', 'backToThreads', 'manageTags'];

describe('the start of the page', () => {
  let h;

  before(async () => {
    h = await startPageHarness();
    await h.seed();
  });
  after(() => h?.stop());

  for (const { locale, lang, settings, signIn, never } of languages) {
    test(`${locale}: only the ${lang} table is fetched, and every text ever drawn is ${lang}, signed out and signed in`, async () => {
      for (const signedIn of [false, true]) {
        const context = await h.newProfile({ locale, viewport: { width: 1200, height: 800 } });
        if (signedIn) await h.signedIn(context, 'owner@vell.test');
        await context.addInitScript(recordTexts);
        const page = await context.newPage();
        const fetched = scripts(page);
        await page.goto(h.site);
        if (signedIn) await page.getByRole('button', { name: settings, exact: true }).waitFor();
        else await page.getByRole('heading', { name: signIn }).waitFor();
        await page.waitForLoadState('networkidle');
        assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
        assert.deepEqual(tables(fetched), [lang], `${locale} signed ${signedIn ? 'in' : 'out'}: ${fetched.join(' ')}`);
        const drawn = await page.evaluate(() => window.__texts);
        assert.ok(drawn.length > 0);
        if (signedIn && lang !== 'en') await h.screenshot(page, `start-${lang}-shell`);
        for (const text of drawn) {
          for (const word of [...never, ...KEYS]) assert.ok(!new RegExp(`(^|[^\\w-])${word}($|[^\\w-])`).test(text), `${locale}: "${word}" drawn in: ${text.slice(0, 300)}`);
        }
        await context.close();
      }
    });
  }

  test('the screens not shown at start are fetched once the window is idle, and then open without fetching code', async () => {
    const context = await h.newProfile({ viewport: { width: 1200, height: 800 } });
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    const fetched = scripts(page);
    await page.goto(h.site);
    await page.getByRole('navigation', { name: 'Groups' }).waitFor();
    const atStart = new Set(fetched);
    const chunks = ['SettingsRoute', 'TagsManager', 'SupervisionTab', 'ThreadDialogScreen', 'ForwardDialog', 'SearchScreen', 'TagFeed'];
    // None of them is part of the start…
    for (const name of chunks) assert.ok(![...atStart].some((path) => path.includes(`/${name}-`)), `${name} fetched at start`);
    // …and each is fetched while the window is idle.
    for (const name of chunks) {
      await page.waitForFunction((name) => performance.getEntriesByType('resource').some((e) => e.name.includes(`/${name}-`)), name, { timeout: 20_000 });
    }
    await page.waitForLoadState('networkidle');
    const before = fetched.length;
    await page.getByRole('button', { name: 'Every tag' }).click();
    await page.locator('[data-screen="TagsManager"]').waitFor();
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.getByTestId('settings-screen').waitFor();
    await page.getByRole('tab', { name: 'Supervision' }).click();
    await page.getByTestId('supervision-feed').waitFor();
    assert.deepEqual(fetched.slice(before), []);
    await context.close();
  });

  const caughtUp = async (asked) => {
    for (let i = 0; i < 50 && asked.filter((p) => p === '/rest/v1/conversations').length < 2; i++) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, 300));
  };

  test('a kept session reads its space before the shell asks for it, once; with a copy on the device the copy draws first', async () => {
    const context = await h.newProfile({ viewport: { width: 1200, height: 800 } });
    await h.signedIn(context, 'owner@vell.test');
    const watch = (page) => {
      const asked = [];
      const refused = [];
      page.on('request', (r) => {
        const path = new URL(r.url()).pathname + new URL(r.url()).search;
        if (path.startsWith('/rest/v1/')) asked.push(path.replace(/\?.*$/, '') + (path.includes('select=style') ? '?style' : ''));
      });
      page.on('console', (m) => { if (/cannot read|space data/.test(m.text())) refused.push(m.text()); });
      return { asked, refused };
    };

    // Nothing kept: the space's first reads go out before the shell's own, and each only once.
    const first = await context.newPage();
    const cold = watch(first);
    await first.goto(h.site);
    await first.getByRole('navigation', { name: 'Groups' }).waitFor();
    await first.waitForLoadState('networkidle');
    const count = (asked, path) => asked.filter((p) => p === path).length;
    assert.equal(count(cold.asked, '/rest/v1/families'), 1);
    assert.equal(count(cold.asked, '/rest/v1/rpc/accept_my_invitations'), 1);
    // The threads are read once more after the channel has joined (what changed in between).
    await caughtUp(cold.asked);
    assert.equal(count(cold.asked, '/rest/v1/conversations'), 2);
    assert.ok(cold.asked.indexOf('/rest/v1/families') < cold.asked.indexOf('/rest/v1/accounts?style'), cold.asked.join(' '));
    assert.deepEqual(cold.refused, []);
    // The channel joined with the person's own token: another person's message counts live.
    const home = first.locator(`nav button[data-row="${ids.home}"]`);
    const unread = async () => Number((await home.getByRole('img', { name: /unread$/ }).getAttribute('aria-label')).split(' ')[0]);
    await home.getByRole('img', { name: /unread$/ }).waitFor();
    const before = await unread();
    const member = await h.userClient('member@vell.test');
    const sent = await member.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.member, kind: 'text', body: 'Sent while starting' });
    assert.equal(sent.error, null);
    await home.getByRole('img', { name: `${before + 1} unread` }).waitFor({ timeout: 10_000 });
    await first.waitForTimeout(1000); // the copy is written
    await first.close();

    // A copy kept: it draws while the network's reads are held back, and they are asked once.
    const again = await context.newPage();
    const warm = watch(again);
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await again.route('**/rest/v1/families*', async (route) => { await held; await route.continue(); });
    await again.goto(h.site);
    await again.locator(`nav button[data-row="${ids.home}"]`).waitFor();
    release();
    await again.waitForLoadState('networkidle');
    assert.equal(count(warm.asked, '/rest/v1/families'), 1);
    await caughtUp(warm.asked);
    assert.equal(count(warm.asked, '/rest/v1/conversations'), 2);
    assert.deepEqual(warm.refused, []);
    await context.close();
  });

  test('a thread renamed while the space\'s channel is still joining shows its new name once it has joined', async () => {
    const context = await h.newProfile({ viewport: { width: 1200, height: 800 } });
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    // The page's join of the space's channel waits here; the space is read meanwhile.
    const joins = { held: [], open: false, release: () => {} };
    await page.routeWebSocket(/\/realtime\/v1\/websocket/, (ws) => {
      const server = ws.connectToServer();
      ws.onMessage((frame) => {
        const text = String(frame);
        if (!joins.open && text.includes('"phx_join"') && text.includes('"realtime:family"')) joins.held.push(frame);
        else server.send(frame);
      });
      joins.release = () => {
        joins.open = true;
        for (const frame of joins.held.splice(0)) server.send(frame);
      };
    });
    await page.goto(h.site);
    const row = page.locator(`nav button[data-row="${ids.sales}"]`);
    await row.waitFor();
    await page.waitForLoadState('networkidle');
    // The join went out with the read; it reaches the route a moment later on a busy machine.
    for (let i = 0; i < 100 && joins.held.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(joins.held.length > 0, 'the join is held');
    const owner = await h.userClient('owner@vell.test');
    const rename = (title) => owner.from('conversations').update({ title }).eq('id', ids.sales).select('id');
    const renamed = await rename('Sales, renamed while joining');
    assert.equal(renamed.error, null);
    assert.equal(renamed.data.length, 1);
    try {
      await new Promise((r) => setTimeout(r, 500));
      assert.doesNotMatch(await row.innerText(), /renamed while joining/, 'no channel has brought it yet');
      joins.release();
      await row.getByText('Sales, renamed while joining').waitFor({ timeout: 10_000 });
    } finally {
      await rename('Sales');
      await context.close();
    }
  });
});
