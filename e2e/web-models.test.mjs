// The Models tab in headless Chromium against a local back end of its own and a loopback model
// server: the cards and their texts, connecting without and with an address, the model lists,
// Detect, and a key typed in a browser that goes nowhere.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startPageHarness } from './lib/page.mjs';
import { startProviderStandIn } from './lib/provider-stand-in.mjs';
import { ids } from './lib/seeded.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const fromBackend = createRequire(join(root, 'backend/package.json'));
const cardTitles = [
  'Claude Code', 'Claude Code on a local model', 'Ollama', 'Anthropic', 'OpenAI', 'Mistral', 'Gemini', 'DeepSeek', 'OpenRouter',
  'Other OpenAI-compatible API', 'Vell',
];

describe('the Models tab', () => {
  let h;
  let origin;
  let service;
  let provider;

  before(async () => {
    [h, provider] = await Promise.all([startPageHarness(), startProviderStandIn()]);
    origin = new URL(h.site).origin;
    const { createClient } = fromBackend('@supabase/supabase-js');
    service = createClient(h.backendUrl, h.keys.service, {
      auth: { persistSession: false, autoRefreshToken: false }, db: { retry: false }, realtime: { transport: fromBackend('ws') },
    });
  });
  after(async () => {
    await h?.stop();
    await provider?.stop();
  });
  beforeEach(async () => {
    await h.seed();
    provider.setModels(['stand-in-large', 'stand-in-small']);
  });

  async function modelsTab({ colorScheme = 'light' } = {}) {
    const context = await h.newProfile({ viewport: { width: 1200, height: 1400 }, colorScheme });
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    await page.goto(`${origin}/settings/models`);
    await page.locator('[data-provider="vell"]').waitFor();
    return { context, page };
  }

  const card = (page, id) => page.locator('section', { has: page.locator(`[data-provider="${id}"]`) });
  const runtimes = async () => (await service.from('runtimes').select('*').eq('family_id', ids.space).order('created_at')).data;
  const agentRuntimes = async () =>
    (await service.from('agents').select('first_name, runtime_id').eq('family_id', ids.space).order('first_name')).data.map((a) => [a.first_name, a.runtime_id]);

  test('every provider has its card in order, with its state and texts', async () => {
    const { context, page } = await modelsTab();
    assert.deepEqual(await page.locator('section h3').allTextContents(), cardTitles);
    const anthropic = card(page, 'anthropic');
    await anthropic.getByText('Connected').waitFor();
    await anthropic.getByText('used by Ada, Bruno').waitFor();
    // Its model is none of the listed ones, so it shows as typed; its agents keep it connected.
    assert.equal(await anthropic.getByLabel('Model').inputValue(), 'claude');
    assert.equal(await anthropic.getByRole('button', { name: 'Disconnect' }).count(), 0);
    await card(page, 'vell').getByText('Included').waitFor();
    assert.equal(await card(page, 'vell').getByText('used by').count(), 0);
    for (const id of ['claude_code', 'claude_code_local', 'ollama', 'openai', 'mistral', 'gemini', 'deepseek', 'openrouter', 'custom'])
      assert.equal(await card(page, id).getByRole('button', { name: 'Connect' }).count(), 1, id);
    await card(page, 'claude_code').getByText('Your Claude subscription, on one of your devices').waitFor();
    await h.screenshot(page, 'settings-models', { fullPage: true });
    await context.close();
    const night = await modelsTab({ colorScheme: 'dark' });
    await card(night.page, 'custom').getByRole('button', { name: 'Connect' }).click();
    await card(night.page, 'custom').getByLabel('Address').focus();
    await h.screenshot(night.page, 'settings-models-night', { fullPage: true });
    await night.context.close();
  });

  test('Claude Code connects at once and becomes the runtime of the agents that had none; a second connection changes no agent', async () => {
    await service.from('agents').update({ runtime_id: null }).eq('family_id', ids.space);
    await service.from('runtimes').delete().eq('id', ids.laptop);
    const { context, page } = await modelsTab();
    await card(page, 'vell').getByText('used by Ada, Bruno').waitFor();

    await card(page, 'claude_code').getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('status').filter({ hasText: 'Claude Code · Connected' }).waitFor();
    const [claude] = await runtimes();
    assert.equal(claude.kind, 'local_runner');
    assert.equal(claude.runner_id, null);
    assert.deepEqual(claude.config, { provider: 'claude_code' });
    assert.deepEqual(await agentRuntimes(), [['Ada', claude.id], ['Bruno', claude.id]]);
    const claudeCard = card(page, 'claude_code');
    assert.equal(await claudeCard.getByRole('button', { name: 'Model' }).textContent(), 'default of the device');
    await claudeCard.getByText('used by Ada, Bruno').waitFor();
    assert.equal(await claudeCard.getByRole('button', { name: 'Disconnect' }).count(), 0);

    // An address ending "/v1/" is listed without its slash; the first model becomes the runtime's.
    const custom = card(page, 'custom');
    await custom.getByRole('button', { name: 'Connect' }).click();
    await custom.getByLabel('Address').fill(`${provider.url}/`);
    await custom.getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('status').filter({ hasText: 'Other OpenAI-compatible API · Connected' }).waitFor();
    assert.ok(provider.requests.some((r) => r.method === 'GET' && r.path === '/v1/models'));
    const added = (await runtimes()).find((r) => r.config.provider === 'custom');
    assert.deepEqual(added.config, { provider: 'custom', base_url: `${provider.url}/`, model: 'stand-in-large' });
    assert.deepEqual(await agentRuntimes(), [['Ada', claude.id], ['Bruno', claude.id]]);
    await custom.getByRole('button', { name: 'Model' }).click();
    assert.deepEqual(await page.getByRole('option').allTextContents(), ['stand-in-large', 'stand-in-small']);
    await page.getByRole('option', { name: 'stand-in-small' }).click();
    await page.waitForFunction(() => document.querySelector('[data-provider="custom"]')?.closest('section')?.textContent?.includes('stand-in-small'));
    assert.equal((await runtimes()).find((r) => r.id === added.id).config.model, 'stand-in-small');

    // Nobody uses it, so it may go.
    await custom.getByRole('button', { name: 'Disconnect' }).click();
    await custom.getByRole('button', { name: 'Connect' }).waitFor();
    assert.equal((await runtimes()).length, 1);
    await context.close();
  });

  test('a blank address is refused by name; Detect says how many models it found, or that the address did not answer', async () => {
    await service.from('runtimes').insert({ family_id: ids.space, name: 'Mine', kind: 'openai', config: { provider: 'claude_code_local', base_url: provider.url.replace(/\/v1$/, ''), model: 'mine' } });
    const { context, page } = await modelsTab();
    const custom = card(page, 'custom');
    await custom.getByRole('button', { name: 'Connect' }).click();
    await custom.getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('alert').filter({ hasText: 'Address' }).waitFor();
    await custom.getByRole('button', { name: 'Cancel' }).click();

    // The local runner's address has no "/v1": it is added before "/models".
    const local = card(page, 'claude_code_local');
    assert.equal(await local.getByLabel('Model').inputValue(), 'mine');
    await local.getByRole('button', { name: 'Detect' }).click();
    await page.getByRole('status').filter({ hasText: '2 models found' }).waitFor();
    provider.setModels(null);
    await local.getByRole('button', { name: 'Detect' }).click();
    await page.getByRole('alert').filter({ hasText: 'The endpoint did not answer: check the address, or type the model.' }).waitFor();
    await h.screenshot(page, 'settings-models-detect', { fullPage: true });
    await context.close();
  });

  test('in a browser a key goes nowhere: the shell instruction instead, in no request and not in the page', async () => {
    const key = 'sk-browser-secret-0123456789';
    const { context, page } = await modelsTab();
    const seen = [];
    page.on('request', (request) => seen.push(`${request.url()} ${JSON.stringify(request.headers())} ${request.postData() ?? ''}`));
    const openai = card(page, 'openai');
    await openai.getByRole('button', { name: 'Connect' }).click();
    await openai.getByText('Add the key on the device that runs the agents: vell-runner.mjs key openai <value>').waitFor();
    await openai.getByLabel('API key').fill(key);
    await openai.getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('alert').filter({ hasText: 'vell-runner.mjs key openai <value>' }).waitFor();
    assert.equal(await page.getByRole('alert').textContent(), 'Add the key on the device that runs the agents: vell-runner.mjs key openai <value>');
    assert.equal((await runtimes()).length, 1);
    // The field still holds it, yet the page's markup does not.
    assert.equal(await openai.getByLabel('API key').inputValue(), key);
    assert.ok(!(await page.content()).includes(key));
    await openai.getByRole('button', { name: 'Cancel' }).click();
    assert.deepEqual(seen.filter((line) => line.includes(key)), []);
    await context.close();
  });
});
