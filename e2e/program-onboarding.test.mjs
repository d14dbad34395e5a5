// A first sign-in in the real program: an address the back end has never seen answers the
// questionnaire step by step, creates its space and lands in it with its first agent; the thread
// dialog as the program shows it. Screenshots of each step.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';

let backend, program, page;
before(async () => {
  backend = await startProgramBackend();
  program = await launch();
  page = await program.appWindow();
});
after(async () => {
  await program?.stop();
  await backend?.stop();
});

// Presses the button of the open dialog whose text is `label` (the step button by its test id).
const press = (label) => page.execute((text) => {
  const buttons = [...document.querySelectorAll('[role="dialog"] button')];
  const button = buttons.find((b) => b.textContent.trim() === text || b.dataset.testid === text);
  if (!button || button.disabled) return false;
  button.click();
  return true;
}, label);
const choose = (label) => page.execute((text) => {
  const radio = [...document.querySelectorAll('[role="dialog"] [role="radio"]')].find((r) => r.textContent.startsWith(text));
  radio?.click();
  return !!radio;
}, label);
const dialogTitle = () => page.execute(() => document.querySelector('[role="dialog"] h2')?.textContent ?? null);
const progress = () => page.execute(() => [...document.querySelectorAll('[role="dialog"] p')].map((p) => p.textContent).find((t) => /^Question \d+ of \d+$/.test(t)) ?? null);
// Types into a field the way a person does, so that React hears it.
const type = (label, value) => page.execute((name, text) => {
  const field = [...document.querySelectorAll('[role="dialog"] label')].find((l) => l.textContent === name)?.control;
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set;
  setter.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}, label, value);

test('a first sign-in answers the questionnaire, creates its space and reaches it with its agent', async () => {
  await backend.signInProgram(page, 'first.run@vell.test');
  await waitFor(() => dialogTitle().then((t) => t === 'A few quick questions'), { what: 'the questionnaire', timeout: 30_000 });
  assert.equal(await progress(), 'Question 1 of 5');
  await page.screenshot('program-onboarding-1');
  assert.ok(await choose('A company working with its accountant'));
  assert.equal(await progress(), 'Question 1 of 7');
  const steps = [['Happy with it'], ['Later'], ['Just me'], ['Invoices, sent and received'], ['Autopilot'], ['A search engine']];
  for (const [i, [answer]] of steps.entries()) {
    assert.ok(await press('onboarding-step'));
    await waitFor(() => progress().then((p) => p === `Question ${i + 2} of 7`), { what: `step ${i + 2}` });
    assert.ok(await choose(answer), answer);
    await page.screenshot(`program-onboarding-${i + 2}`);
  }
  assert.ok(await press('Done'));

  await waitFor(() => dialogTitle().then((t) => t === 'Create your space'), { what: 'the space birth dialog', timeout: 15_000 });
  await type('Name of the space', 'Studio Nord');
  await page.screenshot('program-onboarding-space-birth');
  await waitFor(() => press('Create'), { what: 'Create enabled' });
  await waitFor(() => page.execute(() => !!document.querySelector('[data-testid="settings-screen"]')), { what: 'the settings screen', timeout: 20_000 });
  assert.equal(await page.execute(() => document.querySelector('[role="tab"][aria-selected="true"]')?.textContent), 'Models');

  const me = await backend.userClient('first.run@vell.test');
  const { data: account } = await me.from('accounts').select('kind, tool_satisfaction, accountant_intro, heard_from, questions_closed_at').single();
  assert.equal(account.kind, 'company_with_accountant');
  assert.equal(account.accountant_intro, 'later');
  assert.equal(account.heard_from, 'search');
  assert.ok(account.questions_closed_at);
  const { data: spaces } = await me.from('families').select('id, name');
  assert.deepEqual(spaces.map((s) => s.name), ['Studio Nord']);

  // Out of the settings: the new space, its agent in the sidebar.
  await page.execute(() => document.querySelector('[data-testid="settings-screen"] button[aria-label="Close"]')?.click());
  await waitFor(() => page.execute(() => document.querySelector('nav[aria-label="Groups"] section[aria-label="Agents"]')?.textContent.includes('Alex')),
    { what: 'the agent in the sidebar', timeout: 15_000 });
  await page.screenshot('program-onboarding-new-space');

  // The thread dialog, as the program draws it.
  await page.execute(() => document.querySelector('button[aria-label="New thread"]').click());
  await waitFor(() => dialogTitle().then((t) => t === 'New thread'), { what: 'the thread dialog' });
  await page.execute(() => document.querySelector('[role="dialog"] [role="checkbox"]').click());
  await waitFor(() => page.execute(() => document.querySelector('[role="dialog"] [role="checkbox"]')?.getAttribute('aria-checked') === 'true'),
    { what: 'Alex chosen' });
  // The window draws the choice a moment later than the page holds it.
  await new Promise((done) => setTimeout(done, 800));
  await page.screenshot('program-thread-dialog');
  assert.ok(await press('Create'));
  await waitFor(() => page.execute(() => !document.querySelector('[role="dialog"]') && !!document.querySelector('section[data-thread]')),
    { what: 'the direct thread with Alex', timeout: 15_000 });
});
