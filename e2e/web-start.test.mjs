// The page's start in headless Chromium against a local back end of its own: a window fetches
// the text table of its own language only and draws nothing before it has it (no English flash
// in a French or Dutch window, no raw keys); the screens it does not show at start are chunks of
// their own, fetched once the window is idle, and then open without fetching any code.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';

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
});
