// The page's start in Chromium against a local back end with the seeded space: the start bundle
// (what the page must load before it draws anything: the scripts and style sheet of index.html
// with the entry's own imports, and the text table of the window's language; brotli, as the
// program embeds them), what the signed-in start fetched in all before its first paint, and the
// time from the start of the page to the first paint of the signed-in shell (its sidebar with the
// seeded space's threads), against the first paint of the sign-in screen in the same run. Both are measured from a fresh profile (nothing cached) and from a profile
// that started once before (the browser's cache and the offline copy of the space warm).
// Usage: node bench/bundle/start.mjs [rounds]   (default 9)
import { brotliCompressSync, constants } from 'node:zlib';
import { startPageHarness } from '../../e2e/lib/page.mjs';

const rounds = Number(process.argv[2] ?? 9);
const LIMIT_KB = 200;
const RATIO = 1.5;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// In the page's own clock (0 = the start of the navigation): when the screen is in the document,
// and when the frame that shows it has been painted (a message posted from its animation frame).
const marker = `(() => {
  const b = window.__start = {};
  const painted = () => requestAnimationFrame(() => {
    const c = new MessageChannel();
    c.port1.onmessage = () => { b.painted = performance.now(); };
    c.port2.postMessage(0);
  });
  const shown = () => document.querySelector('nav [data-row]')
    || [...document.querySelectorAll('#root h1, #root h2')].some((e) => e.textContent.includes('Sign in to Vell'));
  new MutationObserver(() => {
    if (!b.shown && shown()) { b.shown = performance.now(); painted(); }
  }).observe(document, { subtree: true, childList: true });
})();`;

// What the page cannot draw without: the scripts, module preloads and style sheets that
// index.html names (the entry's own imports), besides the language's table it awaits.
async function pageTags(site) {
  const html = await (await fetch(site)).text();
  const tags = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\srel="(?:modulepreload|stylesheet)"[^>]*\shref)="([^"]+)"/g)];
  return tags.map((m) => new URL(m[1], site).href);
}

const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

async function start(page, h) {
  await page.goto(h.site);
  await page.waitForFunction(() => window.__start?.painted, null, { timeout: 30_000 });
  return page.evaluate(() => {
    const painted = window.__start.painted;
    const code = (e) => /\.(js|css)$/.test(new URL(e.name).pathname);
    // What the start fetched before its first paint: scripts and style sheets.
    const fetched = performance.getEntriesByType('resource').filter((e) => e.startTime < painted && code(e)).map((e) => e.name);
    const table = performance.getEntriesByType('resource').filter((e) => /\/texts-\w+-/.test(e.name)).map((e) => e.name);
    return { painted, fetched, table };
  });
}

async function sizes(urls) {
  const out = { scripts: 0, style: 0, files: [] };
  for (const url of new Set(urls)) {
    const size = brotli(Buffer.from(await (await fetch(url)).arrayBuffer()));
    const path = new URL(url).pathname;
    if (path.endsWith('.css')) out.style += size;
    else out.scripts += size;
    out.files.push([path.replace(/^\/assets\//, ''), size]);
  }
  return out;
}

async function main() {
  const h = await startPageHarness();
  await h.seed();
  const times = { signInCold: [], shellCold: [], signInWarm: [], shellWarm: [] };
  let shellFetched = [];
  let signInFetched = [];
  let bundle = [];

  for (let round = 0; round < rounds; round++) {
    // Alternate which goes first, so neither always runs on a warmer machine.
    const order = round % 2 ? ['shell', 'signIn'] : ['signIn', 'shell'];
    for (const which of order) {
      const context = await h.newProfile({ viewport: { width: 1200, height: 800 } });
      if (which === 'shell') await h.signedIn(context, 'owner@vell.test');
      await context.addInitScript(marker);
      const page = await context.newPage();
      const cold = await start(page, h);
      times[`${which}Cold`].push(cold.painted);
      if (which === 'shell') [shellFetched, bundle] = [cold.fetched, [...(await pageTags(h.site)), ...cold.table]];
      else signInFetched = cold.fetched;
      // Settle (the idle fetches, the offline copy written), then start again in the same profile.
      await page.waitForLoadState('networkidle');
      await page.waitForTimeout(500);
      const warm = await start(page, h);
      times[`${which}Warm`].push(warm.painted);
      await context.close();
    }
  }
  const startBundle = await sizes(bundle);
  const shell = await sizes(shellFetched);
  const signIn = await sizes(signInFetched);
  await h.stop();

  const kb = (bytes) => (bytes / 1024).toFixed(1);
  const total = startBundle.scripts + startBundle.style;
  const files = (set) => set.files.sort((a, b) => b[1] - a[1]).map(([f, s]) => `${f} ${kb(s)}`).join(', ');
  console.log(`page start, ${rounds} rounds (medians)`);
  console.log(`start bundle (brotli): ${kb(total)} KB = scripts ${kb(startBundle.scripts)} KB + style ${kb(startBundle.style)} KB (goal ≤ ${LIMIT_KB} KB) ${total <= LIMIT_KB * 1024 ? 'met' : 'NOT met'}`);
  console.log(`  ${files(startBundle)}`);
  console.log(`  fetched before the first paint, in all: signed-in shell ${kb(shell.scripts + shell.style)} KB, sign-in screen ${kb(signIn.scripts + signIn.style)} KB`);
  console.log(`  the shell's: ${files(shell)}`);
  const m = Object.fromEntries(Object.entries(times).map(([k, v]) => [k, median(v)]));
  for (const [name, shellTime, signInTime] of [
    ['first paint, nothing cached', m.shellCold, m.signInCold],
    ['first paint, started before', m.shellWarm, m.signInWarm],
  ]) {
    const ratio = shellTime / signInTime;
    console.log(`${name}: shell ${shellTime.toFixed(1)} ms, sign-in screen ${signInTime.toFixed(1)} ms, ratio ${ratio.toFixed(2)} (goal ≤ ${RATIO}) ${ratio <= RATIO ? 'met' : 'NOT met'}`);
  }
}

await main();
