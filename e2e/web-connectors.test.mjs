// The Connectors and Devices tabs in headless Chromium against a local back end of its own: in a
// browser the keys are added on the device through the shell, and the devices list shows the
// account's own devices and the space's runners with whether they are online.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const fromBackend = createRequire(join(root, 'backend/package.json'));

describe('the Connectors and Devices tabs in a browser', () => {
  let h;
  let origin;
  let service;

  before(async () => {
    h = await startPageHarness();
    origin = new URL(h.site).origin;
    const { createClient } = fromBackend('@supabase/supabase-js');
    service = createClient(h.backendUrl, h.keys.service, {
      auth: { persistSession: false, autoRefreshToken: false }, db: { retry: false }, realtime: { transport: fromBackend('ws') },
    });
  });
  after(() => h?.stop());

  async function tab(name) {
    const context = await h.newProfile({ viewport: { width: 1200, height: 1500 } });
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    await page.goto(`${origin}/settings/${name}`);
    await page.getByTestId('settings-screen').waitFor();
    return { context, page };
  }

  test('every connector with keys names its first key for the shell, with no key button; no page hosts', async () => {
    const { context, page } = await tab('connectors');
    await page.locator('[data-connector="window"]').waitFor();
    for (const key of ['tavily', 'notion', 'tamo_url'])
      await page.getByText(`Add the key on the device that runs the agents: vell-runner.mjs key ${key} <value>`).waitFor();
    assert.equal(await page.getByText('vell-runner.mjs key').count(), 3);
    assert.equal(await page.getByRole('button', { name: 'Add the key' }).count(), 0);
    assert.equal(await page.getByTestId('page-hosts').count(), 0);
    await page.getByText('Shared with the family, the key stays on the server', { exact: false }).waitFor();
    assert.equal(await page.getByText('No agent has it yet: one asks with a card when it needs it.').count(), 6);
    await h.screenshot(page, 'settings-connectors', { fullPage: true });
    await context.close();
  });

  test('the Notion key is shared with the family on the server, and removed', async () => {
    const { context, page } = await tab('connectors');
    await page.getByRole('button', { name: 'Share with the family' }).click();
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('alert').filter({ hasText: 'API key' }).waitFor();
    await page.getByLabel('Notion · family key').fill('  secret_notion_1  ');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('status').filter({ hasText: 'Notion · family key' }).waitFor();
    await page.getByRole('button', { name: 'Remove' }).first().waitFor();
    const ownerClient = await h.userClient('owner@vell.test');
    const { data } = await ownerClient.rpc('connector_families', { p_connector: 'notion' });
    assert.ok(data.includes(ids.space));
    await page.getByRole('button', { name: 'Remove' }).first().click();
    await page.getByRole('button', { name: 'Share with the family' }).waitFor();
    await context.close();
  });

  test('the devices list: own devices only, seen 2 minutes ago online, 3 minutes ago offline, never seen; no runner panel', async () => {
    const minutesAgo = (n) => new Date(Date.now() - n * 60_000).toISOString();
    await service.from('runners').update({ last_seen_at: null }).eq('name', 'olivia-laptop');
    // The installs of the earlier tests' pages are the owner's devices too: start from none.
    await service.from('devices').delete().eq('account_id', ids.owner);
    const { error } = await service.from('devices').insert([
      { id: 'e2e-phone', account_id: ids.owner, name: 'Olivia phone', platform: 'ios', last_seen_at: minutesAgo(2) },
      { id: 'e2e-tablet', account_id: ids.owner, name: 'Old tablet', platform: 'android', last_seen_at: minutesAgo(3) },
      { id: 'e2e-theirs', account_id: ids.member, name: 'Not mine', platform: 'web', last_seen_at: minutesAgo(1) },
    ]);
    assert.equal(error, null);
    const { context, page } = await tab('runners');
    const list = page.getByTestId('device-list');
    await list.waitFor();
    const rows = await list.locator('li').allInnerTexts();
    assert.deepEqual(rows.map((row) => row.split('\n')[0]), ['Olivia phone', 'Old tablet', 'olivia-laptop']);
    assert.match(rows[0], /online$/);
    assert.match(rows[1], /offline · .+/);
    assert.doesNotMatch(rows[1], /never seen/);
    assert.match(rows[2], /runs the agents · 2\.1/);
    assert.match(rows[2], /offline · never seen$/);
    assert.equal(await page.getByTestId('runner-panel').count(), 0);
    await h.screenshot(page, 'settings-devices', { fullPage: true });
    await context.close();
  });
});
