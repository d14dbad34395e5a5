// The Models, Connectors and Devices tabs in the real program under Xvfb, against the local back
// end and a loopback model server: a key typed in the Models tab lands in runner.json (0600) and
// nowhere else; a local server's model list is read through the program's HTTP plug-in; page
// hosts round-trip through the program; this computer's runner is paired, started (its log tail
// shown) and stopped from the Devices tab.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { startProviderStandIn } from './lib/provider-stand-in.mjs';
import { ids } from './lib/seeded.mjs';

const key = 'sk-program-secret-5f3a9c';

describe('models, connectors and devices in the program', () => {
  let b;
  let provider;
  let program;
  let page;

  before(async () => {
    b = await startProgramBackend();
    provider = await startProviderStandIn();
    program = await launch();
    page = await program.appWindow();
    await b.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute(() => !!document.querySelector('button[aria-label="Settings"]')), { what: 'the signed-in shell' });
  });
  after(async () => {
    if (page) await page.invoke('runner_stop', {}).catch(() => {});
    await program?.stop();
    await provider?.stop();
    await b?.stop();
  });

  const settingsFile = () => join(program.home, '.config/vell/runner.json');
  const settings = () => JSON.parse(readFileSync(settingsFile(), 'utf8'));
  const text = () => page.execute(() => document.body.innerText);
  const showTab = async (id, ready) => {
    await page.execute((tab) => window.dispatchEvent(new CustomEvent('vell:menu', { detail: `settings:${tab}` })), id);
    await waitFor(() => page.execute((selector) => !!document.querySelector(selector), ready), { what: `the ${id} tab` });
  };
  // Typed through the driver, key by key, as a person types.
  async function typeInto(selector, value) {
    const element = Object.values(await page.command('POST', '/element', { using: 'css selector', value: selector }))[0];
    await page.command('POST', `/element/${element}/clear`, {});
    await page.command('POST', `/element/${element}/value`, { text: value });
  }
  const press = (scope, name) =>
    waitFor(() => page.execute((selector, label) => {
      const button = [...(document.querySelector(selector)?.closest('section') ?? document).querySelectorAll('button')].find((b) => b.textContent.trim() === label && !b.disabled);
      button?.click();
      return !!button;
    }, scope, name), { what: `${name} in ${scope}` });
  const shows = (words, timeout = 15_000) => waitFor(async () => (await text()).includes(words), { what: words, timeout });
  const filesUnder = (folder) => readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    return entry.isDirectory() ? filesUnder(path) : entry.isFile() ? [path] : [];
  });

  test('a key typed in the Models tab lands in runner.json only, and the card says no runner runs it yet', async () => {
    await showTab('models', '[data-provider="openai"]');
    // Every request the page makes from now on, with its headers and body.
    await page.execute(() => {
      window.__sent = [];
      const send = window.fetch;
      window.fetch = (input, init = {}) => {
        window.__sent.push(`${input?.url ?? input} ${JSON.stringify(init.headers ?? {})} ${typeof init.body === 'string' ? init.body : ''}`);
        return send(input, init);
      };
    });
    await press('[data-provider="openai"]', 'Connect');
    await typeInto('input[type="password"]', key);
    assert.equal(await page.execute((k) => document.documentElement.outerHTML.includes(k), key), false);
    await press('[data-provider="openai"]', 'Connect');
    await shows('OpenAI · Connected');
    await shows('The key is on this computer, which does not run the agents yet');

    assert.equal(settings().providers.openai, key);
    assert.equal(statSync(settingsFile()).mode & 0o777, 0o600);
    const owner = await b.userClient('owner@vell.test');
    const { data: rows } = await owner.from('runtimes').select('*').eq('family_id', ids.space);
    const openai = rows.find((row) => row.config?.provider === 'openai');
    assert.deepEqual(openai.config, { provider: 'openai', base_url: 'https://api.openai.com/v1', model: 'gpt-4o-mini', key_name: 'openai' });
    assert.equal(openai.runner_id, null);
    assert.ok(!JSON.stringify(rows).includes(key));
    const sent = await page.execute(() => window.__sent);
    assert.ok(sent.some((line) => line.includes('/rest/v1/runtimes')), 'the runtime was saved through the page');
    assert.deepEqual(sent.filter((line) => line.includes(key)), []);
    assert.equal(await page.execute((k) => document.documentElement.outerHTML.includes(k), key), false);
    const leaks = filesUnder(program.home).filter((file) => file !== settingsFile() && readFileSync(file).includes(key));
    assert.deepEqual(leaks, []);
    assert.ok(!program.log().includes(key));
  });

  test('a local server\'s models are read through the program\'s HTTP plug-in', async () => {
    await press('[data-provider="custom"]', 'Connect');
    await typeInto('input[inputmode="url"]', provider.url);
    await press('[data-provider="custom"]', 'Connect');
    await shows('Other OpenAI-compatible API · Connected');
    assert.ok(provider.requests.some((request) => request.method === 'GET' && request.path === '/v1/models'));
    await waitFor(() => page.execute(() => document.querySelector('[data-provider="custom"]').closest('section').textContent.includes('stand-in-large')), { what: 'the detected model' });
    await page.screenshot('program-settings-models-connected');
  });

  test('a connector\'s key is kept on this computer; a CRM missing one of its keys is refused by that key\'s name', async () => {
    await showTab('connectors', '[data-testid="page-hosts"]');
    await press('[data-connector="tavily"]', 'Add the key');
    await typeInto('#key-tavily', ' tvly-program-key ');
    await press('[data-connector="tavily"]', 'Save');
    await shows('Web search (Tavily) · key on this computer');
    assert.equal(settings().providers.tavily, 'tvly-program-key');
    await waitFor(() => page.execute(() => document.querySelector('[data-connector="tavily"]').textContent.includes('key on this computer')), { what: 'the pill' });
    await press('[data-connector="tavily"]', 'Change the key');
    await press('[data-connector="tavily"]', 'Cancel');

    await press('[data-connector="tamo"]', 'Add the key');
    await typeInto('#key-tamo_url', 'https://crm.example.com');
    await typeInto('#key-tamo_anon_key', 'anon');
    await typeInto('#key-tamo_email', 'olivia@example.com');
    await press('[data-connector="tamo"]', 'Save');
    await shows('Password of the member');
    assert.equal(settings().providers.tamo_url, undefined);
    await press('[data-connector="tamo"]', 'Cancel');
  });

  test('page hosts are added and removed through the program; a refused site shows its own words', async () => {
    await showTab('connectors', '[data-testid="page-hosts"]');
    await shows('No site yet');
    await typeInto('[data-testid="page-hosts"] input', 'https://WWW.Portal.Example.com/login');
    await press('[data-testid="page-hosts"]', 'Add the site');
    await waitFor(() => page.execute(() => !!document.querySelector('[aria-label="Remove portal.example.com"]')), { what: 'the site\'s chip' });
    assert.deepEqual(settings().page_hosts, ['portal.example.com']);
    await typeInto('[data-testid="page-hosts"] input', 'nodots');
    await press('[data-testid="page-hosts"]', 'Add the site');
    await shows('This is not a site address: write a host name such as portal.example.com.');
    assert.deepEqual(settings().page_hosts, ['portal.example.com']);
    await page.screenshot('program-settings-connectors');
    await page.execute(() => document.querySelector('[aria-label="Remove portal.example.com"]').click());
    await shows('No site yet');
    assert.deepEqual(settings().page_hosts, []);
  });

  test('the runner is paired, started, shown running with its log, and stopped from the Devices tab', async () => {
    await showTab('runners', '[data-testid="runner-panel"]');
    await shows('not paired yet');
    await shows('Pair this computer with your account');
    await typeInto('#sign-in-email', 'owner@vell.test');
    await page.execute(() => document.querySelector('#sign-in-email').form.requestSubmit());
    await waitFor(() => page.execute(() => !!document.querySelector('#otp-code')), { what: 'the code field' });
    await typeInto('#otp-code', await b.codeFor('owner@vell.test'));
    await page.execute(() => document.querySelector('#otp-code').form.requestSubmit());
    await shows('Paired. You can start the runner.');
    await shows('runner stopped');
    assert.equal(typeof settings().refresh_token, 'string');

    await press('[data-testid="runner-panel"]', 'Start');
    await waitFor(async () => /runner running \(pid \d+\)/.test(await text()), { what: 'the runner running', timeout: 30_000 });
    const status = (await page.invoke('runner_status', {})).value;
    assert.equal(status.managed, true);
    assert.match(status.runner_id ?? '', /^[0-9a-f-]{36}$/);
    const owner = await b.userClient('owner@vell.test');
    await waitFor(async () => {
      const { data } = await owner.from('runners').select('last_seen_at').eq('id', status.runner_id).single();
      return data?.last_seen_at && Date.now() - Date.parse(data.last_seen_at) < 180_000;
    }, { what: 'the runner seen', timeout: 30_000 });
    // This install's device row now names its runner.
    await waitFor(async () => (await owner.from('devices').select('runner_id').eq('runner_id', status.runner_id)).data?.length === 1, { what: 'the device linked' });
    await waitFor(() => page.execute(() => (document.querySelector('[data-testid="runner-log"]')?.textContent ?? '').length > 0), { what: 'the log tail', timeout: 20_000 });
    await page.screenshot('program-settings-runners-running');

    await press('[data-testid="runner-panel"]', 'Stop');
    await shows('runner stopped', 20_000);
    assert.equal((await page.invoke('runner_status', {})).value.running, false);
  });
});
