// Clicks that land on an archived thread, in Chromium against a local back end of its own:
// a person's click on the owner's row after the owner archived their direct thread opens a
// new thread (the owner's archive stays), an agent row whose only thread is archived says so,
// on a narrow window too, and the owner's search hit in an archived group says so and offers Restore.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

const SEEDED_THREADS = [ids.home, ids.projects, ids.adaDirect, ids.memberDirect, ids.website, ids.elsewhereHome, ids.sales];

let h;
let owner;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  owner = await h.userClient('owner@vell.test');
});
after(async () => { await h?.stop(); });

async function open(address, options = {}) {
  const context = await h.newProfile({ viewport: { width: 1200, height: 800 }, ...options });
  await h.signedIn(context, address);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' && /person thread|direct thread/.test(m.text())) errors.push(m.text()); });
  await page.goto(h.site);
  return { context, page, errors };
}

const sidebar = (page) => page.getByRole('navigation', { name: 'Groups' });
const row = (page, key) => sidebar(page).locator(`button[data-row="${key}"]`);
const shownThread = (page) => page.locator('main section[data-thread]');
const archivedAt = async (id) => {
  const { data, error } = await owner.from('conversations').select('archived_at').eq('id', id).single();
  assert.equal(error, null, error?.message);
  return data.archived_at;
};

test('after the owner archived their direct thread, the person\'s click on the owner\'s row opens a new one; the archive stays', async () => {
  const archived = await owner.rpc('archive_conversation', { p_conversation_id: ids.memberDirect });
  assert.equal(archived.error, null, archived.error?.message);

  const { context, page, errors } = await open('member@vell.test');
  await row(page, `person:${ids.owner}`).click();
  // The window may have opened its first thread by itself meanwhile: the click's thread is
  // none of the seeded ones (the archived one included).
  const opened = shownThread(page);
  await page.waitForFunction((seeded) => {
    const shown = document.querySelector('main section[data-thread]')?.getAttribute('data-thread');
    return !!shown && !seeded.includes(shown);
  }, SEEDED_THREADS);
  const id = await opened.getAttribute('data-thread');
  const field = page.getByRole('textbox', { name: 'Write a message…' });
  await field.fill('Back again, in a thread of our own');
  await field.press('Enter');
  await opened.getByText('Back again, in a thread of our own').waitFor();
  // The owner's row is now that thread's.
  await row(page, id).waitFor();
  assert.equal(await row(page, `person:${ids.owner}`).count(), 0);
  await h.screenshot(page, 'archived-direct-new-thread-member');

  assert.ok(await archivedAt(ids.memberDirect), 'the owner\'s archive is kept');
  const { data: members } = await owner.from('conversation_members').select('member_id').eq('conversation_id', id).eq('member_kind', 'human');
  assert.deepEqual(members.map((m) => m.member_id).sort(), [ids.owner, ids.member].sort());

  // The owner finds it under People, with the person's message, and the old one still archived.
  const ownerSide = await open('owner@vell.test');
  await row(ownerSide.page, id).click();
  await shownThread(ownerSide.page).getByText('Back again, in a thread of our own').waitFor();
  assert.equal(await row(ownerSide.page, ids.memberDirect).count(), 0);
  assert.deepEqual([...errors, ...ownerSide.errors], []);
  await ownerSide.context.close();
  await context.close();
});

test('a click that lands on an archived thread says so: an agent row for a guest, a search hit with Restore for the owner', async () => {
  const archived = await owner.rpc('archive_conversation', { p_conversation_id: ids.projects });
  assert.equal(archived.error, null, archived.error?.message);

  // The guest's only thread with Bruno is the archived group: the row says it is archived,
  // with nothing the guest may not do.
  const guest = await open('guest@vell.test');
  await row(guest.page, `agent:${ids.bruno}`).click();
  const notice = guest.page.getByTestId('archived-thread');
  await notice.getByRole('heading', { name: '« Projects » is archived.' }).waitFor();
  await notice.getByText('Out of the list, answered by no one, still searchable.').waitFor();
  assert.equal(await notice.getByRole('button').count(), 0);
  await h.screenshot(guest.page, 'archived-thread-guest');
  await guest.context.close();

  // On a narrow window the notice takes the place of the sidebar, with the way back.
  const narrow = await open('guest@vell.test', { viewport: { width: 420, height: 760 } });
  await row(narrow.page, `agent:${ids.bruno}`).click();
  await narrow.page.getByTestId('archived-thread').getByRole('heading', { name: '« Projects » is archived.' }).waitFor();
  assert.equal(await sidebar(narrow.page).count(), 0);
  await h.screenshot(narrow.page, 'archived-thread-guest-narrow');
  await narrow.page.getByRole('button', { name: 'Groups' }).click();
  await row(narrow.page, `agent:${ids.bruno}`).waitFor();
  assert.deepEqual([...guest.errors, ...narrow.errors], []);
  await narrow.context.close();

  // The owner's search finds the archived group's message; opening it offers Restore.
  const { context, page, errors } = await open('owner@vell.test', { colorScheme: 'dark' });
  await page.getByRole('button', { name: 'Search the messages' }).first().click();
  await page.getByRole('searchbox', { name: 'Search the messages' }).fill('kick-off');
  await page.getByTestId('search-results').locator('[data-hit]').first().click();
  const ownerNotice = page.getByTestId('archived-thread');
  await ownerNotice.getByRole('heading', { name: '« Projects » is archived.' }).waitFor();
  await h.screenshot(page, 'archived-thread-owner-night');
  await ownerNotice.getByRole('button', { name: 'Restore' }).click();
  await page.locator(`main section[data-thread="${ids.projects}"]`).getByText('Projects kick-off with spaces in it').waitFor();
  assert.equal(await archivedAt(ids.projects), null);
  await row(page, ids.projects).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});
