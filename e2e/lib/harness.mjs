// The end-to-end harness: the real program under its own Xvfb display, with HOME in a fresh
// temporary folder, driven by WebKitWebDriver over the W3C WebDriver protocol.
//
//   const program = await launch();
//   const page = await program.appWindow();          // the first app window's page
//   const answer = await page.invoke('window_is_lead'); // {ok, value}
//   await program.stop();
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, existsSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const programPath = process.env.VELL_BINARY ?? join(root, 'build/native/vell');
export const appOrigin = 'vell-app://localhost';

// Polls `probe` until it answers something truthy; fails with `what` after `timeout` ms.
export async function waitFor(probe, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

async function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// A process in a group of its own, so stopping it ends everything it started.
function startGroup(command, args, options = {}) {
  const child = spawn(command, args, { detached: true, ...options });
  const ended = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  return {
    child,
    ended,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      try { process.kill(-child.pid, 'SIGTERM'); } catch { return; }
      const timer = sleep(3000).then(() => 'late');
      if ((await Promise.race([ended, timer])) === 'late') {
        try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
        await ended;
      }
    },
  };
}

// An X display of its own; Xvfb picks a free number and writes it to fd 3.
export async function startDisplay() {
  const group = startGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let text = '';
  const number = await new Promise((done, failed) => {
    group.child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    group.ended.then(() => failed(new Error('Xvfb did not start')));
  });
  return { display: `:${number}`, stop: () => group.stop() };
}

// A HOME with its own configuration, data, cache and runtime folders.
export function temporaryHome() {
  const home = mkdtempSync(join(tmpdir(), 'vell-e2e-'));
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  for (const folder of Object.values(env).slice(1)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return { home, env, remove: () => rmSync(home, { recursive: true, force: true }) };
}

// One WebDriver session: the W3C commands the tests use, on the current window.
export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async request(base, method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const error = new Error(`${method} ${path}: ${reply.value?.error} ${reply.value?.message ?? ''}`.trim());
      error.webdriver = reply.value?.error;
      throw error;
    }
    return reply.value;
  }

  command(method, path, body) {
    return Session.request(this.base, method, `/session/${this.id}${path}`, body);
  }

  handles() { return this.command('GET', '/window/handles'); }
  current() { return this.command('GET', '/window'); }
  switchTo(handle) { return this.command('POST', '/window', { handle }); }
  navigate(url) { return this.command('POST', '/url', { url }); }
  url() { return this.command('GET', '/url'); }
  title() { return this.command('GET', '/title'); }
  closeWindow() { return this.command('DELETE', '/window'); }

  // Runs a function's body in the page; `fn` is a function whose source is sent.
  execute(fn, ...args) {
    return this.command('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args });
  }

  // Runs an async function in the page and answers what its promise resolves to.
  executeAsync(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`;
    return this.command('POST', '/execute/async', { script, args }).then((reply) => {
      if (reply && 'error' in reply) throw new Error(`in the page: ${reply.error}`);
      return reply?.value;
    });
  }

  // Calls a command through the page's script interface: {ok: true, value} or {ok: false, value}.
  invoke(cmd, args, options) {
    return this.executeAsync(
      (cmd, args, options) =>
        window.__VELL_SHELL__.invoke(cmd, args ?? undefined, options ?? undefined).then(
          (value) => ({ ok: true, value: value ?? null }),
          (value) => ({ ok: false, value: value ?? null }),
        ),
      cmd, args ?? null, options ?? null,
    );
  }

  // Switches to the first window whose page is on `prefix` (waits for it to appear).
  async windowAt(prefix, options = {}) {
    return waitFor(async () => {
      for (const handle of await this.handles()) {
        await this.switchTo(handle);
        if ((await this.url()).startsWith(prefix)) return handle;
      }
      return null;
    }, { what: `a window on ${prefix}`, ...options });
  }

  // A screenshot of the current window for people to look at: build/reports/screens/<name>.png.
  async screenshot(name) {
    const folder = join(root, 'build/reports/screens');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${name}.png`), Buffer.from(await this.command('GET', '/screenshot'), 'base64'));
  }

  async end() {
    try { await this.command('DELETE', ''); } catch { /* "no such window" while quitting is harmless */ }
  }
}

// The real program with HOME in a fresh folder, under a display of its own, started by
// WebKitWebDriver for one session (the only way the program allows automation).
// `capabilities` adds to the session's, e.g. { acceptInsecureCerts: true } for local https pages.
export async function launch({ args = [], env = {}, keepHome = false, capabilities = {} } = {}) {
  if (!existsSync(programPath)) throw new Error(`${programPath} is missing; run scripts/build first`);
  const display = await startDisplay();
  const home = temporaryHome();
  const exitFile = join(home.home, 'program-exit-code');
  const port = await freePort();
  const driverEnv = {
    ...process.env,
    ...home.env,
    ...env,
    DISPLAY: display.display,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    VELL_E2E_PROGRAM: programPath,
    VELL_E2E_EXIT_FILE: exitFile,
  };
  delete driverEnv.WAYLAND_DISPLAY;
  // Its own session bus, which ends with the driver.
  const driver = startGroup('dbus-run-session', ['--', 'WebKitWebDriver', `--port=${port}`, '--host=127.0.0.1'], {
    env: driverEnv,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let driverLog = '';
  driver.child.stdout.on('data', (chunk) => { driverLog += chunk; });
  driver.child.stderr.on('data', (chunk) => { driverLog += chunk; });
  const base = `http://127.0.0.1:${port}`;
  const stopAll = async () => {
    await driver.stop();
    await display.stop();
    if (!keepHome) home.remove();
  };
  try {
    await waitFor(() => Session.request(base, 'GET', '/status').then((status) => status.ready), {
      what: 'WebKitWebDriver',
    });
    const created = await Session.request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'Vell',
          ...capabilities,
          'webkitgtk:browserOptions': { binary: join(here, 'record-exit'), args: ['--automation', ...args] },
        },
      },
    });
    const session = new Session(base, created.sessionId);
    return new Program({ session, home, exitFile, stopAll, log: () => driverLog, display: display.display });
  } catch (error) {
    await stopAll();
    error.message += `\n--- driver and program output ---\n${driverLog}`;
    throw error;
  }
}

export class Program {
  constructor({ session, home, exitFile, stopAll, log, display }) {
    this.session = session;
    this.home = home.home;
    this.exitFile = exitFile;
    this.stopAll = stopAll;
    this.log = log;
    this.display = display;  // the X display, for tools that read window titles
  }

  // The first app window, switched to, once its page has loaded.
  async appWindow() {
    await this.session.windowAt(`${appOrigin}/index.html`);
    await waitFor(() => this.session.execute(() => document.readyState === 'complete'), { what: 'the page to load' });
    return this.session;
  }

  // The program's exit code once it has ended (null while it runs).
  exitCode() {
    return existsSync(this.exitFile) ? Number(readFileSync(this.exitFile, 'utf8').trim()) : null;
  }

  async exited(options = {}) {
    await waitFor(() => this.exitCode() !== null, { what: 'the program to end', ...options });
    return this.exitCode();
  }

  async stop() {
    await this.session.end();
    await this.stopAll();
  }
}
