// The owner's access settings in headless Chromium against a local back end of its own: the
// access tab's switches and revoking, the rules, the reply-mode grid and the arrival settings
// a new invitee starts with.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

describe('access, rules, reply modes and arrival', () => {
  let h;
  let origin;
  let service;

  before(async () => {
    h = await startPageHarness();
    origin = new URL(h.site).origin;
    service = h.serviceClient();
  });
  after(() => h?.stop());

  async function settingsAs(address, tab, { viewport = { width: 1200, height: 900 }, colorScheme = 'light' } = {}) {
    const context = await h.newProfile({ viewport, colorScheme });
    await h.signedIn(context, address);
    const page = await context.newPage();
    await page.goto(`${origin}/settings/${tab}`);
    await page.getByTestId('settings-screen').waitFor();
    return { context, page };
  }
  const agentRows = async (threadId) =>
    (await service.from('conversation_members').select('member_id, answer_order').eq('conversation_id', threadId).eq('member_kind', 'agent').order('answer_order')).data;
  const until = async (check, what) => {
    for (let i = 0; i < 60; i++) {
      if (await check()) return;
      await new Promise((done) => setTimeout(done, 100));
    }
    assert.fail(`never came: ${what}`);
  };

  test('the access tab: own thread first and locked, a group switched on and off, with their texts and order', async () => {
    await h.seed();
    const { context, page } = await settingsAs('owner@vell.test', 'access');
    const header = page.getByRole('button', { name: /Ada/ }).filter({ has: page.locator('[aria-expanded]') }).or(page.locator('button[aria-expanded]').filter({ hasText: 'Ada' }));
    await header.first().waitFor();
    assert.equal(await header.first().getAttribute('aria-expanded'), 'false');
    await header.first().click();
    const section = page.locator(`#access-${ids.ada}`);
    const threads = section.getByRole('region', { name: 'Threads' }).or(section.locator('section[aria-label="Threads"]'));
    const firstSwitch = threads.getByRole('switch').first();
    assert.equal(await firstSwitch.getAttribute('aria-checked'), 'true');
    assert.equal(await firstSwitch.isDisabled(), true);
    await threads.getByText("Ada's own thread: always on.").first().waitFor();
    await h.screenshot(page, 'access-agent');

    const groups = section.locator('section[aria-label="Groups"]');
    await groups.getByRole('switch', { name: 'Projects' }).click();
    await section.getByRole('status').filter({ hasText: 'Ada now reads « Projects ».' }).waitFor();
    assert.deepEqual(await agentRows(ids.projects), [{ member_id: ids.bruno, answer_order: 1 }, { member_id: ids.ada, answer_order: 2 }]);

    await groups.getByRole('switch', { name: 'Sales' }).click();
    const dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await dialog.getByText('Take Ada out of « Sales »? Ada will no longer read or answer there. You can switch it back on at any time.').waitFor();
    await dialog.getByRole('button', { name: 'Take out' }).click();
    await section.getByRole('status').filter({ hasText: 'Ada has left « Sales ».' }).waitFor();
    assert.deepEqual(await agentRows(ids.sales), [{ member_id: ids.bruno, answer_order: 1 }]);
    await context.close();
  });

  test('revoking a grant asks first, then says so and the grant is revoked', async () => {
    await h.seed();
    const { data: grant } = await service.from('agent_grants')
      .insert({ agent_id: ids.ada, kind: 'connector', target: 'notion', mode: 'use', scope: 'always' }).select().single();
    const { context, page } = await settingsAs('owner@vell.test', 'access');
    await page.locator('button[aria-expanded]').filter({ hasText: 'Ada' }).click();
    const resources = page.locator(`#access-${ids.ada} section[aria-label="Resources"]`);
    const label = (await resources.locator('li p').first().textContent()).trim();
    await resources.getByRole('button', { name: 'Revoke' }).click();
    const dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await dialog.getByText(`Revoke « ${label} » for Ada? The agent asks again with a card if it needs it.`).waitFor();
    await dialog.getByRole('button', { name: 'Revoke' }).click();
    await page.getByRole('status').filter({ hasText: `« ${label} » revoked for Ada.` }).waitFor();
    const { data: row } = await service.from('agent_grants').select('revoked_at').eq('id', grant.id).single();
    assert.ok(row.revoked_at);
    await resources.getByText('No right yet. The agent asks with a card when it needs one.').waitFor();
    await context.close();
  });

  test('rules are added, the important ones first, and ended', async () => {
    await h.seed();
    const { context, page } = await settingsAs('owner@vell.test', 'rules');
    await page.getByText('No rule yet. A rule applies to every agent, or to one, for everyone, one person or one group.').waitFor();
    const box = page.getByPlaceholder('Never quote a price before I have read it');
    const add = page.getByRole('button', { name: 'Add', exact: true });
    assert.equal(await add.isDisabled(), true);
    await box.fill('  Answer in French.  ');
    await add.click();
    await page.getByText('Answer in French.', { exact: true }).waitFor();
    for (let i = 0; i < 50 && (await box.inputValue()) !== ''; i++) await page.waitForTimeout(100);
    assert.equal(await box.inputValue(), '');
    await box.fill('Never promise a date.');
    await page.getByRole('switch', { name: 'Important' }).click();
    await add.click();
    await page.getByText('Never promise a date.', { exact: true }).waitFor();
    for (let i = 0; i < 50 && (await box.inputValue()) !== ''; i++) await page.waitForTimeout(100);
    assert.equal(await box.inputValue(), '');
    assert.equal(await page.getByRole('switch', { name: 'Important' }).getAttribute('aria-checked'), 'false');
    const items = page.locator('li[data-rule]');
    assert.deepEqual(await items.locator('p').allTextContents(), ['Never promise a date.', 'Every agent · Everyone · Important', 'Answer in French.', 'Every agent · Everyone']);
    const { data: stored } = await service.from('space_rules').select('content, importance').eq('family_id', ids.space).eq('active', true).order('importance');
    assert.deepEqual(stored, [{ content: 'Answer in French.', importance: 7 }, { content: 'Never promise a date.', importance: 9 }]);

    await items.first().hover();
    await items.first().getByRole('button', { name: 'End this rule' }).click();
    await page.getByText('Never promise a date.', { exact: true }).waitFor({ state: 'detached' });
    await until(async () => (await service.from('space_rules').select('id').eq('family_id', ids.space).eq('active', true)).data.length === 1, 'the rule ended');
    await context.close();
  });

  test('a reply mode is set, and put back when the back end refuses', async () => {
    await h.seed();
    const { context, page } = await settingsAs('owner@vell.test', 'people');
    const grid = page.getByTestId('reply-modes');
    await grid.waitFor();
    await grid.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'access-reply-modes');
    const cell = grid.getByRole('group').first();
    const name = await cell.getAttribute('aria-label');
    const [agentName, personName] = name.split(' for ');
    const agentId = agentName === 'Ada' ? ids.ada : ids.bruno;
    const owner = await h.userClient('owner@vell.test');
    const { data: people } = await owner.rpc('family_people', { p_family_id: ids.space });
    const accountId = people.find((p) => [p.first_name, p.email?.split('@')[0]].includes(personName) || `${p.first_name} ${p.last_name}` === personName)?.account_id;
    assert.ok(accountId, personName);
    const modeOf = async () => (await owner.rpc('space_reply_modes', { p_family_id: ids.space })).data.find((r) => r.agent_id === agentId && r.account_id === accountId).mode;

    await cell.getByRole('button', { name: 'Draft' }).click();
    assert.equal(await cell.getByRole('button', { name: 'Draft' }).getAttribute('aria-pressed'), 'true');
    await until(async () => (await modeOf()) === 'draft', 'draft stored');

    await h.fault(page, '/rest/v1/rpc/set_agent_reply_mode', { status: 400, body: { code: '22023', message: 'this person is not a member of the space' } });
    await cell.getByRole('button', { name: 'Silent' }).click();
    await page.getByRole('alert').filter({ hasText: 'this person is not a member of the space' }).waitFor();
    assert.equal(await cell.getByRole('button', { name: 'Draft' }).getAttribute('aria-pressed'), 'true');
    assert.equal(await cell.getByRole('button', { name: 'Silent' }).getAttribute('aria-pressed'), 'false');
    assert.equal(await modeOf(), 'draft');
    await context.close();
  });

  test('the arrival settings chosen are what a new invitee starts with', async () => {
    await h.seed();
    const { context, page } = await settingsAs('owner@vell.test', 'people');
    const card = page.getByRole('region', { name: 'When someone joins' });
    await card.waitFor();
    const choose = async (label, option) => {
      const button = card.getByRole('button', { name: label, exact: true });
      await button.click();
      await page.getByRole('option', { name: option, exact: true }).click();
      await card.getByRole('button', { name: label, exact: true }).filter({ hasText: option }).waitFor();
    };
    await choose('The agents answer', 'Silent');
    await choose('The agents do', 'Your tools');
    await choose('Clearance', 'Confidential');
    await until(async () => {
      const { data } = await service.from('families').select('arrival_reply_mode, arrival_agent_powers, arrival_clearance').eq('id', ids.space).single();
      return data.arrival_reply_mode === 'silent' && data.arrival_agent_powers === 'team' && data.arrival_clearance === 'confidential';
    }, 'the arrival settings stored');

    const owner = await h.userClient('owner@vell.test');
    const sent = await owner.functions.invoke('family-invite', { body: { family_id: ids.space, email: 'arrival@vell.test', whole_family: true } });
    assert.equal(sent.error, null);
    const newcomer = await h.userClient('arrival@vell.test');
    const accepted = await newcomer.rpc('accept_my_invitations');
    assert.equal(accepted.error, null);
    const { data: { user } } = await newcomer.auth.getUser();
    const { data: row } = await service.from('family_members').select('agent_powers, clearance, arrival_reply_mode').eq('family_id', ids.space).eq('account_id', user.id).single();
    assert.deepEqual(row, { agent_powers: 'team', clearance: 'confidential', arrival_reply_mode: 'silent' });
    await context.close();
  });

  test('the reply-mode grid and the access tab at night', async () => {
    await h.seed();
    const { context, page } = await settingsAs('owner@vell.test', 'people', { colorScheme: 'dark' });
    const grid = page.getByTestId('reply-modes');
    await grid.waitFor();
    await grid.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'access-reply-modes-night');
    await page.getByRole('tab', { name: 'Access' }).click();
    await page.locator('button[aria-expanded]').filter({ hasText: 'Ada' }).click();
    await h.screenshot(page, 'access-agent-night');
    await context.close();
  });
});
