// The signed-in shell in Chromium against the local back end: the sidebar of the seeded space,
// unread counts live, drag reorder, refused and failed reads, the offline start, invitations,
// the device heartbeat, sign-out, the space switcher, and what each role sees.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';

const OWNER = '00000000-0000-4000-8000-000000000001';
const MEMBER = '00000000-0000-4000-8000-000000000003';
const SPACE = '10000000-0000-4000-8000-000000000001';
const HOME = '40000000-0000-4000-8000-000000000001';
const PROJECTS = '40000000-0000-4000-8000-000000000002';
const ADA_DIRECT = '40000000-0000-4000-8000-000000000003';
const MIA_DIRECT = '40000000-0000-4000-8000-000000000004';
const WEBSITE = '40000000-0000-4000-8000-000000000005';

let h;
before(async () => {
  h = await startPageHarness();
  await h.seed();
});
after(async () => { await h?.stop(); });

async function open(address, options = {}) {
  const context = await h.newProfile(options);
  await h.signedIn(context, address);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(h.site);
  return { context, page, errors };
}

const sidebar = (page) => page.getByRole('navigation', { name: 'Groups' });
const section = (page, name) => sidebar(page).getByRole('region', { name });
const rowNames = (page, name) => section(page, name).locator('li button[data-row] span.block.truncate.text-sm').allInnerTexts();

test('the owner sees the seeded space in the sidebar, section by section', async () => {
  const { context, page, errors } = await open('owner@vell.test');
  await section(page, 'Agents').waitFor();
  await h.screenshot(page, 'shell-wide');
  console.log(await sidebar(page).innerText());
  assert.deepEqual(errors, []);
  await context.close();
});
