// The agents tab in headless Chromium against a local back end of its own: creating and saving
// agents (owner and administrator), the plan's limit, archiving, reactivating and deleting with
// the footprint, the website card and its public chat, and tools blocked and reverted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

describe('the agents tab', () => {
  let h;
  let origin;
  let service;

  before(async () => {
    h = await startPageHarness();
    origin = new URL(h.site).origin;
    service = h.serviceClient();
  });
  after(() => h?.stop());

  async function agentsAs(address, { viewport = { width: 1200, height: 900 }, colorScheme = 'light', permissions = [] } = {}) {
    const context = await h.newProfile({ viewport, colorScheme });
    if (permissions.length) await context.grantPermissions(permissions, { origin });
    await h.signedIn(context, address);
    const page = await context.newPage();
    await page.goto(`${origin}/settings/agents`);
    await page.getByTestId('settings-screen').waitFor();
    await page.getByRole('tab', { name: 'Agents', selected: true }).waitFor();
    return { context, page };
  }
  const roster = (page) => page.getByRole('navigation', { name: 'Agents' });
  const agentRow = async (id) => (await service.from('agents').select('*').eq('id', id).single()).data;

  test('the owner creates an agent: the handle follows the name, the insert holds the first model, "Saved."', async () => {
    await h.seed();
    const { context, page } = await agentsAs('owner@vell.test');
    await roster(page).getByRole('button', { name: 'New agent' }).click();
    await page.getByLabel('First name').fill('Zoé');
    assert.equal(await page.getByLabel('Handle (used in @mentions)').inputValue(), 'zoe');
    await page.getByLabel('Keywords that route a group message to this agent (comma-separated)').fill('billing, , invoices ');
    await h.screenshot(page, 'agents-editor');
    const insert = page.waitForRequest((r) => r.method() === 'POST' && new URL(r.url()).pathname === '/rest/v1/agents');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    const body = JSON.parse((await insert).postData());
    assert.equal(body.family_id, ids.space);
    assert.equal(body.first_name, 'Zoé');
    assert.equal(body.handle, 'zoe');
    assert.equal(body.runtime_id, ids.laptop);
    assert.equal(body.active, true);
    assert.deepEqual(body.keywords, ['billing', 'invoices']);
    await page.getByRole('status').filter({ hasText: 'Saved.' }).waitFor();
    await roster(page).getByRole('button', { name: /Zoé/ }).waitFor();
    assert.equal(await roster(page).getByRole('button', { name: /Zoé/ }).getAttribute('aria-current'), 'true');
    await h.screenshot(page, 'agents-details');
    await context.close();
  });

  test('a name of symbols only is refused before saving, with its own text', async () => {
    const { context, page } = await agentsAs('owner@vell.test');
    await roster(page).getByRole('button', { name: 'New agent' }).click();
    let posted = false;
    page.on('request', (r) => { if (r.method() === 'POST' && new URL(r.url()).pathname === '/rest/v1/agents') posted = true; });
    await page.getByLabel('First name').fill('!!!');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByRole('alert').filter({ hasText: 'The handle needs at least one letter a to z or digit.' }).waitFor();
    assert.equal(posted, false);
    await context.close();
  });

  test('an administrator sees no model nor the owner\'s cards, and a new agent gets no model', async () => {
    await h.seed();
    const { context, page } = await agentsAs('admin@vell.test');
    await roster(page).getByRole('button', { name: /Ada/ }).waitFor();
    await page.getByRole('heading', { name: 'Activity' }).waitFor();
    for (const title of ['Standing instructions', 'Website', 'Watches', 'Tools', 'Rights', 'Archive or delete']) {
      assert.equal(await page.getByRole('heading', { name: title, exact: true }).count(), 0, title);
    }
    assert.equal(await page.getByText(/^Model /).count(), 0);
    await roster(page).getByRole('button', { name: 'New agent' }).click();
    assert.equal(await page.getByText('Model', { exact: true }).count(), 0);
    await page.getByLabel('First name').fill('Mona');
    const insert = page.waitForRequest((r) => r.method() === 'POST' && new URL(r.url()).pathname === '/rest/v1/agents');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    const body = JSON.parse((await insert).postData());
    assert.equal(body.runtime_id, null);
    assert.equal(body.handle, 'mona');
    await page.getByRole('status').filter({ hasText: 'Saved.' }).waitFor();
    await context.close();
  });

  test('a plan with no room for another agent says so', async () => {
    await h.seed();
    await service.from('plans').update({ agents_limit: 2 }).eq('code', 'medium');
    try {
      const { context, page } = await agentsAs('owner@vell.test');
      await roster(page).getByRole('button', { name: 'New agent' }).click();
      await page.getByLabel('First name').fill('Third');
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      await page.getByRole('alert').filter({ hasText: /^This space's plan holds no further agent\. Write to .+ to move to the next plan and add agents\.$/ }).waitFor();
      assert.equal(await page.getByLabel('First name').inputValue(), 'Third');
      await context.close();
    } finally {
      await service.from('plans').update({ agents_limit: 10 }).eq('code', 'medium');
    }
  });

  test('archive, undo, reactivate, and delete with the footprint\'s counts', async () => {
    await h.seed();
    const { context, page } = await agentsAs('owner@vell.test');
    await roster(page).getByRole('button', { name: /Bruno/ }).click();
    await page.getByRole('button', { name: 'Archive', exact: true }).click();
    const line = page.getByRole('status').filter({ hasText: 'Bruno is archived: watches ended, website off, direct thread archived. Undo brings everything back except the watches.' });
    await line.waitFor();
    assert.equal((await agentRow(ids.bruno)).active, false);
    await line.getByRole('button', { name: 'Undo' }).click();
    await line.waitFor({ state: 'detached' });
    for (let i = 0; i < 50 && !(await agentRow(ids.bruno)).active; i++) await page.waitForTimeout(100);
    assert.equal((await agentRow(ids.bruno)).active, true);

    await page.getByRole('button', { name: 'Archive', exact: true }).click();
    await line.waitFor();
    await line.waitFor({ state: 'visible' });
    await page.getByRole('button', { name: 'Reactivate' }).waitFor();
    await page.getByRole('button', { name: 'Reactivate' }).click();
    await page.getByRole('status').filter({ hasText: 'Bruno is back. The watches that ended stay ended.' }).waitFor();

    const owner = await h.userClient('owner@vell.test');
    const { data: footprint, error } = await owner.rpc('agent_footprint', { p_agent_id: ids.bruno });
    assert.equal(error, null);
    const counts = Array.isArray(footprint) ? footprint[0] : footprint;
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    const dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    const key = counts.publication_key ? ', the website key' : '';
    await dialog.getByText(`Delete Bruno for good? Goes: the direct thread (${counts.direct_messages} messages), ${counts.watches} watches, ${counts.memories} instructions${key}. Stays: ${counts.kept_messages} messages in groups, signed Bruno.`).waitFor();
    await dialog.getByRole('button', { name: 'Archive instead' }).waitFor();
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    await roster(page).getByRole('button', { name: /Bruno/ }).waitFor({ state: 'detached' });
    assert.equal(await roster(page).getByRole('button', { name: /Ada/ }).getAttribute('aria-current'), 'true');
    assert.equal(await agentRow(ids.bruno), null);
    await context.close();
  });

  test('the website card: publishing, the origins and their Save, the snippet, "Copied", and the bubble\'s origins', async () => {
    await h.seed();
    const { context, page } = await agentsAs('owner@vell.test', { permissions: ['clipboard-read', 'clipboard-write'] });
    await roster(page).getByRole('button', { name: /Ada/ }).click();
    const card = page.getByRole('region', { name: 'Website' });
    await card.getByRole('switch', { name: 'Talks with the visitors of your website' }).click();
    await card.getByLabel('Websites allowed to show it (comma-separated)').waitFor();
    for (let i = 0; i < 50 && !(await agentRow(ids.ada)).publication_key; i++) await page.waitForTimeout(100);
    const stored = await agentRow(ids.ada);
    assert.equal(stored.published, true);
    assert.equal(await card.getByRole('button', { name: 'Save' }).count(), 0);
    await card.getByLabel('Websites allowed to show it (comma-separated)').fill(' https://a.example/ , https://b.example');
    await card.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('status').filter({ hasText: 'Saved.' }).waitFor();
    await card.getByRole('button', { name: 'Save' }).waitFor({ state: 'detached' });
    assert.deepEqual((await agentRow(ids.ada)).publication_origins, ['https://a.example', 'https://b.example']);

    const key = (await agentRow(ids.ada)).publication_key;
    assert.ok(key, 'a published agent has a key');
    const snippet = await card.getByTestId('website-snippet').textContent();
    const parsed = await page.evaluate((line) => {
      const script = new DOMParser().parseFromString(line, 'text/html').querySelector('script');
      return { src: script.getAttribute('src'), key: script.getAttribute('data-key'), async: script.hasAttribute('async') };
    }, snippet);
    assert.deepEqual(parsed, { src: `${h.backendUrl}/functions/v1/public-chat/widget.js`, key, async: true });
    await card.getByRole('button', { name: 'Copy' }).click();
    await card.getByRole('button', { name: 'Copied' }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), snippet);
    await card.getByRole('button', { name: 'Copy' }).waitFor({ timeout: 3000 });

    const say = (from) => fetch(`${h.backendUrl}/functions/v1/public-chat`, {
      method: 'POST', headers: { 'content-type': 'application/json', origin: from, apikey: h.keys.anon }, body: JSON.stringify({ key, text: `hello from ${from}` }),
    });
    const listed = await say('https://a.example');
    assert.ok(listed.ok, `a listed origin is answered (${listed.status})`);
    const other = await say('https://evil.example');
    assert.equal(other.status, 403);
    await context.close();
  });

  test('blocking a tool shows at once and is put back when the back end refuses', async () => {
    await h.seed();
    const { context, page } = await agentsAs('owner@vell.test');
    await roster(page).getByRole('button', { name: /Ada/ }).click();
    const card = page.getByRole('region', { name: 'Tools' });
    const first = card.locator('li[data-tool]').first();
    await first.waitFor();
    const name = await first.getAttribute('data-tool');
    const row = card.locator(`li[data-tool="${name}"]`);
    await h.fault(page, '/rest/v1/rpc/set_agent_tool_blocked', { status: 400, body: { code: 'P0001', message: 'not yours' } });
    await row.getByRole('button', { name: 'Block' }).click();
    await card.getByRole('alert').filter({ hasText: 'not yours' }).waitFor();
    await row.getByRole('button', { name: 'Block' }).waitFor();
    assert.equal(await row.getByText('Blocked').count(), 0);
    await page.unrouteAll();
    await row.getByRole('button', { name: 'Block' }).click();
    await row.getByText('Blocked').waitFor();
    await row.getByRole('button', { name: 'Unblock' }).waitFor();
    await context.close();
  });

  test('the editor and the details at night', async () => {
    await h.seed();
    const { context, page } = await agentsAs('owner@vell.test', { colorScheme: 'dark' });
    await roster(page).getByRole('button', { name: /Ada/ }).click();
    await page.getByRole('heading', { name: 'Activity' }).waitFor();
    await h.screenshot(page, 'agents-details-night');
    await page.getByRole('button', { name: 'Edit', exact: true }).click();
    await page.getByLabel('First name').waitFor();
    await h.screenshot(page, 'agents-editor-night');
    await context.close();
  });
});
