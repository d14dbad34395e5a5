// A tag feed's cards in Chromium against the local back end: the objects its messages cite with
// their counts and latest message, pages of fifty, the linked objects' strip, the view switch with
// the window address and the share link, a linked CRM group that a browser cannot read, a feed
// with nothing to show as cards, and a refused read.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';
import { crmAddress, crmIds } from './lib/crm-stand-in.mjs';

const JANE_ID = crmIds.jane;
const JANE = crmAddress('contacts', JANE_ID);
const NEWSLETTER = crmAddress('segments', crmIds.segment);
const NOTES = 'https://www.notion.so/Ledger-notes-0123456789abcdef0123456789abcdef';
const many = (n) => crmAddress('contacts', `d${String(n).padStart(7, '0')}-0000-4000-8000-00000000000c`);

let h;
let owner;
const said = {};
before(async () => {
  h = await startPageHarness();
  await h.seed();
  owner = await h.userClient('owner@vell.test');
  // Oldest first: a message citing 51 contacts, then Jane twice (the newest also cites the notes).
  said.crowd = await say(ids.home, `The mailing: ${Array.from({ length: 51 }, (_, i) => many(i)).join(' ')} #ledger`);
  said.first = await say(ids.home, `Call Jane ${JANE} #ledger`);
  said.latest = await say(ids.projects, `Jane again ${JANE}, the notes are in ${NOTES} #ledger`);
  await say(ids.home, 'Nothing cited here #plainjar');
  await say(ids.home, 'Nothing cited here either #emptylinked');
  const tags = await owner.from('tags').select('id, slug').eq('family_id', ids.space).in('slug', ['ledger', 'emptylinked']);
  const idOf = (slug) => tags.data.find((t) => t.slug === slug).id;
  await ok(owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: idOf('ledger'), p_url: NEWSLETTER }));
  await ok(owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: idOf('emptylinked'), p_url: JANE }));
});
after(async () => { await h?.stop(); });

async function ok(request) {
  const { data, error } = await request;
  if (error) throw new Error(error.message);
  return data;
}

async function say(threadId, body) {
  return (await ok(owner.from('messages').insert({ conversation_id: threadId, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body }).select('id').single())).id;
}

async function open(query, options = {}) {
  const context = await h.newProfile({ permissions: ['clipboard-read', 'clipboard-write'], viewport: { width: 1280, height: 860 }, ...options });
  await h.signedIn(context, 'owner@vell.test');
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await stayLocal(page);
  await page.goto(`${h.site}${query}`);
  return { context, page, errors };
}

// Nothing leaves this machine: outside pages are never fetched for previews here.
const stayLocal = (page) => page.route((url) => !['127.0.0.1', 'localhost'].includes(url.hostname), (route) => route.abort('failed'));

const cardsView = (page) => page.getByTestId('cards-view');
const entries = (page) => cardsView(page).locator('li[data-card-key]');
const entry = (page, key) => cardsView(page).locator(`li[data-card-key="${key}"]`);
const addressIs = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(location.search), pattern.source);

test('the cards of a tag: counts and the latest message, fifty at a time, the strip, the switch and the link', async () => {
  const { context, page, errors } = await open('?tag=ledger&view=cards');
  const switcher = page.getByRole('radiogroup', { name: 'Show the messages or the cards' });
  await switcher.getByRole('radio', { name: 'Cards', checked: true }).waitFor();

  // The linked segment is in the strip; a browser cannot read its members, and says so.
  await page.getByTestId('linked-objects').locator('[data-object-card^="tamo"]').getByText('Segment', { exact: true }).waitFor();
  await cardsView(page).getByText('The members of the linked group show in the desktop app, read with your own access.').waitFor();

  // Latest citation first: Jane (two messages), the notes, then the crowd by key.
  await entries(page).nth(49).waitFor();
  assert.equal(await entries(page).count(), 50);
  assert.deepEqual(await entries(page).evaluateAll((items) => items.slice(0, 3).map((li) => li.dataset.cardKey)), [
    `tamo/contact/${JANE_ID}`, 'notion/page/0123456789abcdef0123456789abcdef', 'tamo/contact/d0000050-0000-4000-8000-00000000000c',
  ]);
  assert.equal(await entry(page, `tamo/contact/${JANE_ID}`).getByRole('button', { name: /Cited in/ }).innerText(), 'Cited in 2 messages · latest');
  assert.equal(await entry(page, 'notion/page/0123456789abcdef0123456789abcdef').getByRole('button', { name: /Cited in/ }).innerText(), 'Cited in 1 message · latest');
  assert.equal(await cardsView(page).getByRole('button', { name: /^File in/ }).count(), 0, 'no group read, nothing to file in');
  await h.screenshot(page, 'tag-cards');

  await cardsView(page).getByRole('button', { name: 'More cards' }).click();
  await entries(page).nth(52).waitFor();
  assert.equal(await entries(page).count(), 53);
  assert.equal(await cardsView(page).getByRole('button', { name: 'More cards' }).count(), 0);

  // The share link carries the view shown.
  await page.getByRole('button', { name: 'Copy the link to ledger' }).click();
  await page.getByRole('button', { name: 'Link copied' }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'https://vell.example/t/ledger?view=cards');

  // The switch by keyboard: the arrow moves to the messages, the address follows.
  await switcher.getByRole('radio', { name: 'Cards' }).focus();
  await page.keyboard.press('ArrowLeft');
  await page.getByRole('log', { name: 'ledger' }).getByText('Call Jane').waitFor();
  await addressIs(page, /^\?tag=ledger$/);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Messages');
  await page.keyboard.press('ArrowRight');
  await addressIs(page, /^\?tag=ledger&view=cards$/);

  // "latest" opens the thread at the newest citing message.
  await entry(page, `tamo/contact/${JANE_ID}`).getByRole('button', { name: /Cited in/ }).click();
  await page.locator(`section[data-thread="${ids.projects}"] [data-message-id="${said.latest}"]`).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test('the cards at night', async () => {
  const { context, page, errors } = await open('?tag=ledger&view=cards', { colorScheme: 'dark' });
  await entries(page).nth(2).waitFor();
  await cardsView(page).getByText('The members of the linked group').waitFor();
  await h.screenshot(page, 'tag-cards-night');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a feed with nothing to show as cards keeps its messages; a linked object alone offers the empty cards', async () => {
  const { context, page, errors } = await open('?tag=plainjar&view=cards');
  await page.getByRole('log', { name: 'plainjar' }).getByText('Nothing cited here').waitFor();
  assert.equal(await page.getByRole('radiogroup', { name: 'Show the messages or the cards' }).count(), 0);
  assert.equal(await cardsView(page).count(), 0);
  // The address names what is shown.
  await addressIs(page, /^\?tag=plainjar$/);

  await page.goto(`${h.site}?tag=emptylinked&view=cards`);
  await cardsView(page).getByText('No message here cites an object.').waitFor();
  await page.getByTestId('linked-objects').locator('[data-object-card^="tamo"]').getByText('Contact', { exact: true }).waitFor();
  assert.equal(await page.getByTestId('members-unread').count(), 0, 'a contact is no group');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a refused read of the cards says so and can be read again', async () => {
  const { context, page, errors } = await open('');
  await h.fault(page, '/rest/v1/rpc/tag_cards', { status: 500 });
  await page.goto(`${h.site}?tag=ledger&view=cards`);
  await cardsView(page).getByText('The cards could not be read.').waitFor();
  assert.equal(await cardsView(page).getByText('No message here cites an object.').count(), 0);
  await page.unrouteAll({ behavior: 'ignoreErrors' });
  await stayLocal(page);
  await cardsView(page).getByRole('button', { name: 'Retry' }).click();
  await entry(page, `tamo/contact/${JANE_ID}`).waitFor();
  assert.equal(await page.getByTestId('cards-failed').count(), 0);
  assert.deepEqual(errors.filter((e) => !/injected fault/.test(e)), []);
  await context.close();
});
