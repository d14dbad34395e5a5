// A first sign-in in Chromium against a local back end of its own: the questionnaire (5 or 7
// steps, Back, Skip, "Later"), what it stores on the account row, then "Create your space" with
// its first agent, a failed agent insert retried into the same space, and the invited user's
// shorter questionnaire.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../..');
const fromBackend = createRequire(join(root, 'backend/package.json'));

let h;
let service;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  const { createClient } = fromBackend('@supabase/supabase-js');
  service = createClient(h.backendUrl, h.keys.service, {
    auth: { persistSession: false, autoRefreshToken: false }, db: { retry: false }, realtime: { transport: fromBackend('ws') },
  });
});
after(async () => { await h?.stop(); });

async function open(address) {
  const context = await h.newProfile({ viewport: { width: 1100, height: 800 } });
  const client = await h.signedIn(context, address);
  const me = (await client.auth.getUser()).data.user.id;
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const upserts = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && r.url().includes('/rest/v1/accounts')) upserts.push(r.postDataJSON());
  });
  await page.goto(h.site);
  return { context, page, errors, upserts, me };
}

const questionnaire = (page) => page.getByRole('dialog', { name: 'A few quick questions' });
const progress = (page) => questionnaire(page).getByText(/^Question \d+ of \d+$/).innerText();
const stepButton = (page) => questionnaire(page).getByTestId('onboarding-step');
const spaceDialog = (page) => page.getByRole('dialog', { name: 'Create your space' });

test('a new account answers the questionnaire, then creates its space; a failed agent insert retried makes one space', async () => {
  const { context, page, errors, upserts, me } = await open('first.light@vell.test');
  const q = questionnaire(page);
  await q.waitFor();
  assert.equal(await progress(page), 'Question 1 of 5');
  assert.equal(await stepButton(page).innerText(), 'Skip');
  assert.equal(await q.getByRole('button', { name: 'Later' }).count(), 1);
  await h.screenshot(page, 'onboarding-1-kind');

  await q.getByRole('radio', { name: /A company working with its accountant/ }).click();
  assert.equal(await progress(page), 'Question 1 of 7');
  assert.equal(await stepButton(page).innerText(), 'Next');
  await stepButton(page).click();
  assert.equal(await progress(page), 'Question 2 of 7');
  await q.getByLabel('The name of the tool (optional)').fill('Ledgerly');
  assert.equal(await stepButton(page).innerText(), 'Next', 'a typed tool name answers the step');
  await q.getByRole('radio', { name: 'It does the job' }).click();
  await h.screenshot(page, 'onboarding-2-tool');
  await stepButton(page).click();
  await q.getByRole('radio', { name: /Yes, gladly/ }).click();
  await h.screenshot(page, 'onboarding-3-accountant');
  // Back to the first step, another kind: the two extra steps go, with their answers.
  await q.getByRole('button', { name: 'Back' }).click();
  await q.getByRole('button', { name: 'Back' }).click();
  await q.getByRole('radio', { name: /^A company You run it/ }).click();
  assert.equal(await progress(page), 'Question 1 of 5');
  await stepButton(page).click();
  await q.getByRole('radio', { name: '2 to 10' }).click();
  await h.screenshot(page, 'onboarding-4-team');
  await stepButton(page).click();
  assert.equal(await stepButton(page).innerText(), 'Skip');
  await h.screenshot(page, 'onboarding-5-first-job');
  await stepButton(page).click();
  await q.getByRole('radio', { name: /Review/ }).click();
  await h.screenshot(page, 'onboarding-6-mode');
  await stepButton(page).click();
  assert.equal(await progress(page), 'Question 5 of 5');
  assert.equal(await stepButton(page).innerText(), 'Skip');
  await q.getByLabel('Anything else we should know? (optional)').fill('n'.repeat(500));
  assert.equal(await stepButton(page).innerText(), 'Done');
  await h.screenshot(page, 'onboarding-7-heard-from');
  await stepButton(page).click();
  await q.waitFor({ state: 'detached' });

  assert.equal(upserts.length, 1);
  const { questions_closed_at: closedAt, ...stored } = upserts[0];
  assert.ok(!Number.isNaN(Date.parse(closedAt)));
  assert.deepEqual(stored, { id: me, kind: 'company', team_size: '2_10', agent_mode: 'review', note: 'n'.repeat(500) });
  const row = (await service.from('accounts').select('kind, tool_satisfaction, keeping_other, questions_closed_at').eq('id', me).single()).data;
  assert.equal(row.kind, 'company');
  assert.equal(row.tool_satisfaction, null);
  assert.equal(row.keeping_other, null);
  assert.ok(row.questions_closed_at);

  // The space birth: no cancel, the first agent pre-filled, Create only with a name and a handle.
  const birth = spaceDialog(page);
  await birth.waitFor();
  assert.equal(await birth.getByRole('button', { name: 'Cancel' }).count(), 0);
  assert.equal(await birth.getByLabel('First name of your first agent').inputValue(), 'Alex');
  assert.match(await birth.getByLabel('What it does').inputValue(), /^You are a general assistant/);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('placeholder')), 'Your company, your team, your home');
  const create = birth.getByRole('button', { name: 'Create' });
  assert.equal(await create.isDisabled(), true);
  await birth.getByLabel('Name of the space').fill('   ');
  assert.equal(await create.isDisabled(), true);
  await birth.getByLabel('Name of the space').fill('Atelier Lumière');
  await birth.getByLabel('First name of your first agent').fill('!!!');
  assert.equal(await create.isDisabled(), true);
  await birth.getByLabel('First name of your first agent').fill('Alex');
  assert.equal(await create.isDisabled(), false);
  await h.screenshot(page, 'onboarding-space-birth');

  // The agent insert fails once: the space is made, the dialog stays with the message.
  let refused = 0;
  await page.route((url) => url.href.startsWith(`${h.backendUrl}/rest/v1/agents`), (route) => {
    if (route.request().method() !== 'POST' || refused++ > 0) return route.fallback();
    return route.fulfill({ status: 400, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' },
      body: JSON.stringify({ code: '23514', message: 'the agent was refused' }) });
  });
  await create.click();
  await birth.getByRole('alert').getByText('the agent was refused').waitFor();
  await h.screenshot(page, 'onboarding-space-birth-failed');
  await create.click();
  await birth.waitFor({ state: 'detached' });
  await page.getByTestId('settings-screen').waitFor();
  assert.equal(await page.locator('[role="tab"][aria-selected="true"]').textContent(), 'Models');

  const spaces = (await service.from('families').select('id, name').eq('owner_id', me)).data;
  assert.deepEqual(spaces.map((s) => s.name), ['Atelier Lumière']);
  const agents = (await service.from('agents').select('first_name, handle').eq('family_id', spaces[0].id)).data;
  assert.deepEqual(agents, [{ first_name: 'Alex', handle: 'alex' }]);

  // Out of the settings, the new space with its agent in the sidebar.
  await page.keyboard.press('Escape');
  const closeButton = page.getByRole('button', { name: 'Close' }).first();
  if (await page.getByTestId('settings-screen').count()) await closeButton.click();
  const sidebar = page.getByRole('navigation', { name: 'Groups' });
  await sidebar.getByRole('region', { name: 'Agents', exact: true }).getByText('Alex').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Spaces' }).innerText(), 'Atelier Lumière');
  await h.screenshot(page, 'onboarding-new-space');
  await page.reload();
  await sidebar.getByRole('region', { name: 'Agents', exact: true }).getByText('Alex').waitFor();
  assert.equal(await questionnaire(page).count(), 0, 'the questionnaire is never asked again');
  assert.deepEqual(errors, []);
  await context.close();
});

test('"Later" on the first step closes the questionnaire for good and stores only its time', async () => {
  const { context, page, upserts, me } = await open('later.on@vell.test');
  await questionnaire(page).getByRole('button', { name: 'Later' }).click();
  await questionnaire(page).waitFor({ state: 'detached' });
  assert.deepEqual(Object.keys(upserts[0]).sort(), ['id', 'questions_closed_at']);
  assert.equal(upserts[0].id, me);
  await spaceDialog(page).waitFor();
  await page.reload();
  await spaceDialog(page).waitFor();
  assert.equal(await questionnaire(page).count(), 0);
  await context.close();
});

test('an invited user (a space, none of them owned) is not asked where they heard of Vell', async () => {
  await service.from('accounts').update({ questions_closed_at: null }).eq('id', ids.guest);
  try {
    const { context, page } = await open('guest@vell.test');
    await questionnaire(page).waitFor();
    assert.equal(await progress(page), 'Question 1 of 4');
    for (let i = 0; i < 3; i++) await stepButton(page).click();
    assert.equal(await progress(page), 'Question 4 of 4');
    assert.equal(await questionnaire(page).getByText('How should the agents work?').count(), 1);
    await stepButton(page).click();
    await questionnaire(page).waitFor({ state: 'detached' });
    await context.close();
  } finally {
    await service.from('accounts').update({ questions_closed_at: new Date().toISOString() }).eq('id', ids.guest);
  }
});

test('"New space" from the switcher asks the same with a cancel, and shows the new space once made', async () => {
  const { context, page, errors, me } = await open('owner@vell.test');
  await page.getByRole('button', { name: 'Spaces' }).click();
  await page.getByRole('menuitem', { name: 'New space' }).click();
  const d = page.getByRole('dialog', { name: 'New space' });
  await d.waitFor();
  await d.getByRole('button', { name: 'Cancel' }).click();
  await d.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Spaces' }).click();
  await page.getByRole('menuitem', { name: 'New space' }).click();
  await d.getByLabel('Name of the space').fill('Client Dupont');
  await d.getByLabel('First name of your first agent').fill('Zoé');
  await h.screenshot(page, 'onboarding-new-space-dialog');
  await d.getByRole('button', { name: 'Create' }).click();
  await d.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Spaces' }).getByText('Client Dupont').waitFor();
  await page.getByRole('navigation', { name: 'Groups' }).getByRole('region', { name: 'Agents', exact: true }).getByText('Zoé').waitFor();
  const made = (await service.from('families').select('id, agents(handle)').eq('owner_id', me).eq('name', 'Client Dupont')).data;
  assert.deepEqual(made.map((s) => s.agents), [[{ handle: 'zoe' }]]);
  assert.deepEqual(errors, []);
  await context.close();
});
