// The end-to-end harness for the web page in a browser: a local back end of its own (data
// folder and ports apart from a developer's), the page built for it and served locally, and
// Debian's Chromium driven by playwright-core with a fresh profile per browser.
//
//   const h = await startPageHarness();          // back end up, seeded, page built
//   const context = await h.newProfile();        // a fresh profile (cookies, storage)
//   await h.signedIn(context, 'member@vell.test'); // or sign in through the form:
//   const page = await context.newPage();
//   await page.goto(h.site);
//   await h.signInOnPage(page, 'member@vell.test');
//   await h.screenshot(page, 'sidebar-wide');    // build/reports/screens/sidebar-wide.png
//   const owner = await h.userClient('owner@vell.test');   // another user, from Node
//   await h.offline(context, true);              // cut the network
//   await h.fault(page, '/rest/v1/messages', { status: 503 });   // one route fails
//   const agent = await h.fakeAgent([{ reply: 'Noted: {body}' }]);  // agents answer jobs
//   await h.stop();
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
const fromWeb = createRequire(join(root, 'web/package.json'));
const fromBackend = createRequire(join(root, 'backend/package.json'));
const { chromium } = fromWeb('playwright-core');
const tsx = join(root, 'backend/node_modules/.bin/tsx');

// Chromium's own traffic (updates, safe browsing, sync, metrics) is switched off so that a
// test sees only the page's requests; the sandbox is left on unless the tests run as root,
// where Chromium refuses to start with it.
export const chromiumArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--no-default-browser-check', '--disable-default-apps', '--disable-domain-reliability',
  '--disable-client-side-phishing-detection', '--metrics-recording-only', '--disable-breakpad',
  '--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
];

export function launchChromium() {
  return chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args: chromiumArgs });
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.json': 'application/json', '.png': 'image/png' };

// Serves a folder (unknown paths fall back to index.html, as the page's routes expect) plus
// extra files by exact path; never a file outside the folder.
export function serveFolder(folder, extra = {}) {
  const base = resolve(folder);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = extra[path] ?? resolve(join(base, path));
    if (!extra[path] && (!file.startsWith(base + sep) || !existsSync(file))) file = join(base, 'index.html');
    if (!existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

export const screensFolder = join(root, 'build/reports/screens');

function freePort() {
  return new Promise((done, failed) => {
    const server = createTcpServer();
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Each harness has a database cluster, a gateway and a data folder of its own (ports chosen
// free unless given), so test files can run side by side.
export async function startPageHarness({ buildPage = true, gatewayPort, dbPort } = {}) {
  gatewayPort ??= await freePort();
  dbPort ??= await freePort();
  const backendUrl = `http://127.0.0.1:${gatewayPort}`;
  const ownData = !process.env.VELL_PAGE_E2E_DATA_DIR;
  const dataDir = process.env.VELL_PAGE_E2E_DATA_DIR ?? mkdtempSync(join(tmpdir(), 'vell-page-e2e-'));
  // Reachable by the database user, so the cluster lives (and goes) inside it.
  if (ownData) chmodSync(dataDir, 0o755);
  const env = {
    ...process.env,
    VELL_DATA_DIR: dataDir,
    VELL_GATEWAY_PORT: String(gatewayPort), VELL_DB_PORT: String(dbPort), VELL_PUBLIC_URL: backendUrl,
    VELL_AUTH_RESEND_INTERVAL_SECONDS: '0',
  };
  const run = (file, args = []) => execFileSync(file, args, { env, stdio: ['ignore', 'pipe', 'inherit'], encoding: 'utf8' });
  run(join(root, 'backend/scripts/start'));
  const keys = JSON.parse(run(tsx, [join(root, 'backend/src/cli.ts'), 'keys']));

  let built = null;
  let server = null;
  let site = null;
  if (buildPage) {
    built = mkdtempSync(join(tmpdir(), 'vell-page-build-'));
    // Each harness builds into a folder of its own, so builds of files running side by side
    // need not wait on the build tool's one-build-per-project lock.
    execFileSync('npx', ['vite', 'build', '--outDir', built, '--emptyOutDir', '--logLevel', 'error', '--bypass-lock'], {
      cwd: join(root, 'web'), stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, VITE_VELL_BACKEND_URL: backendUrl, VITE_VELL_BACKEND_KEY: keys.anon, VITE_VELL_TEST_BUILD: '1' },
    });
    server = await serveFolder(built);
    site = `http://127.0.0.1:${server.address().port}/index.html`;
  }
  const browser = await launchChromium();
  const clients = [];
  const agents = [];

  const h = {
    backendUrl, keys, site, browser, env,

    // The seeded scenario on a fresh database: the gateway is restarted on it.
    async seed() {
      run(tsx, [join(root, 'backend/src/cli.ts'), 'migrate', '--fresh', '--seed']);
      const pidFile = join(env.VELL_DATA_DIR, 'gateway.pid');
      const pid = existsSync(pidFile) ? Number(readFileSync(pidFile, 'utf8')) : 0;
      if (pid) {
        try { process.kill(pid, 'SIGTERM'); } catch { /* already gone */ }
        for (let i = 0; i < 50; i++) {
          try { process.kill(pid, 0); } catch { break; }
          await new Promise((r) => setTimeout(r, 100));
        }
      }
      run(join(root, 'backend/scripts/start'));
    },

    // A fresh browser profile: its own storage, so one can be signed in as another person.
    newProfile(options = {}) {
      return browser.newContext({ locale: 'en-US', ...options });
    },

    // The profile starts signed in as `address`: the session is made from Node with the real
    // client and put where the page keeps it, before any page of the profile loads.
    async signedIn(context, address) {
      const client = await h.userClient(address);
      const { data } = await client.auth.getSession();
      await context.addInitScript(([key, value]) => {
        if (!localStorage.getItem(key)) localStorage.setItem(key, value);
      }, ['vell.session', JSON.stringify(data.session)]);
      return client;
    },

    // A screenshot for people to look at: build/reports/screens/<name>.png.
    async screenshot(page, name, options = {}) {
      mkdirSync(screensFolder, { recursive: true });
      // Transitions run to their end first: a screen just switched to night is shown as it settles.
      await page.screenshot({ path: join(screensFolder, `${name}.png`), animations: 'disabled', ...options });
    },

    async codeFor(address) {
      const r = await fetch(`${backendUrl}/auth/v1/outbox?to=${encodeURIComponent(address)}`,
        { headers: { apikey: keys.service, authorization: `Bearer ${keys.service}` } });
      if (!r.ok) throw new Error(`outbox: ${r.status}`);
      const messages = await r.json();
      const code = messages.filter((m) => m.code).at(-1)?.code;
      if (!code) throw new Error(`no code was sent to ${address}`);
      return code;
    },

    // Signs in through the page's own form with the code the back end left in the outbox.
    async signInOnPage(page, address) {
      await page.getByLabel('E-mail').fill(address);
      await page.getByRole('button', { name: 'Get a code' }).click();
      await page.getByText('Code sent.').waitFor();
      await page.locator('#otp-code').fill(await h.codeFor(address));
      await page.getByRole('button', { name: 'Sign in' }).click();
    },

    // The back end's own client (the service key), for reading what the page wrote.
    serviceClient() {
      const { createClient } = fromBackend('@supabase/supabase-js');
      return createClient(backendUrl, keys.service, {
        auth: { persistSession: false, autoRefreshToken: false }, db: { retry: false }, realtime: { transport: fromBackend('ws') },
      });
    },

    // Another person acting from outside the browser, with the real client library.
    async userClient(address) {
      const { createClient } = fromBackend('@supabase/supabase-js');
      const client = createClient(backendUrl, keys.anon, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        realtime: { transport: fromBackend('ws') }, db: { retry: false },
      });
      const sent = await client.auth.signInWithOtp({ email: address });
      if (sent.error) throw sent.error;
      const { error } = await client.auth.verifyOtp({ email: address, token: await h.codeFor(address), type: 'email' });
      if (error) throw error;
      clients.push(client);
      return client;
    },

    // The test agent, taking this back end's jobs with the rules given (backend/src/fake_agent).
    async fakeAgent(rules) {
      const folder = mkdtempSync(join(tmpdir(), 'vell-agent-'));
      const script = join(folder, 'rules.json');
      writeFileSync(script, JSON.stringify(rules));
      const child = spawn(tsx, [join(root, 'backend/src/fake_agent/main.ts'), '--script', script, '--url', backendUrl],
        { env, stdio: ['ignore', 'pipe', 'inherit'] });
      await new Promise((ready, failed) => {
        child.once('exit', (code) => failed(new Error(`the test agent ended (${code})`)));
        child.stdout.on('data', (d) => { if (String(d).includes('taking jobs')) ready(); });
      });
      const agent = {
        stop: () => new Promise((done) => {
          if (child.exitCode !== null) return done();
          child.once('exit', () => { rmSync(folder, { recursive: true, force: true }); done(); });
          child.kill('SIGTERM');
        }),
      };
      agents.push(agent);
      return agent;
    },

    offline(context, on) {
      return context.setOffline(on);
    },

    // One route of the back end fails: an answer of the given status and JSON body, or
    // (with { abort: true }) no answer at all, as a network failure.
    fault(page, path, { status = 503, body = { message: 'injected fault' }, abort = false } = {}) {
      const match = (url) => url.href.startsWith(backendUrl + path);
      return page.route(match, (route) => (abort ? route.abort('failed')
        : route.fulfill({ status, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' },
          body: JSON.stringify(body) })));
    },

    async stop() {
      for (const a of agents) await a.stop();
      for (const c of clients) c.realtime.disconnect();
      await browser.close().catch(() => {});
      server?.close();
      if (built) rmSync(built, { recursive: true, force: true });
      run(join(root, 'backend/scripts/stop'));
      if (ownData) rmSync(dataDir, { recursive: true, force: true });
    },
  };
  return h;
}
