// Tags in Chromium against the local back end: a hashtag's feed live, sidebar chips and the
// window address, the search with its hits and tag chip, pills, the feed's composer and readers,
// the share link, the tags manager, and the favourites feed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';
import { crmAddress, crmIds } from './lib/crm-stand-in.mjs';

const CONTACT = crmAddress('contacts', crmIds.jane);

let h;
let owner;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  owner = await h.userClient('owner@vell.test');
});
after(async () => { await h?.stop(); });

async function open(address = 'owner@vell.test', url = h.site) {
  const context = await h.newProfile({ permissions: ['clipboard-read', 'clipboard-write'] });
  await h.signedIn(context, address);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  return { context, page, errors };
}

async function say(client, threadId, body, sender = ids.owner) {
  const { data, error } = await client.from('messages').insert({ conversation_id: threadId, sender_kind: 'human', sender_id: sender, kind: 'text', body }).select('id').single();
  if (error) throw error;
  return data.id;
}

const addressIs = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(location.search), pattern.source);
const chip = (page, name) => page.getByTestId('sidebar-tags').locator(`button[data-tag-chip="${name}"]`);
const feedTitle = (page) => page.getByTestId('feed-title');
const log = (page, name) => page.getByRole('log', { name });

test('a hashtag makes its feed: chips, paging, the address, filters, pills, the composer and the share link', async () => {
  await say(owner, ids.projects, 'Words to keep #quotes');
  const { context, page, errors } = await open();
  // "#quotes" writes the seeded tag "quote" (the plural mark is dropped).
  await chip(page, 'quote').click();
  await feedTitle(page).getByText('quote').waitFor();
  await log(page, 'quote').getByText('Words to keep').waitFor();
  await addressIs(page, /[?&]tag=quote(&|$)/);
  assert.match(await log(page, 'quote').locator(`[data-thread-chip="${ids.projects}"]`).last().innerText(), /In Projects/);

  // Live: another message with the hashtag comes in while the feed is shown.
  const member = await h.userClient('member@vell.test');
  await say(member, ids.home, 'A second #quotes from Mia, about the invoices', ids.member);
  await log(page, 'quote').getByText('A second').waitFor({ timeout: 15_000 });

  // A pill of another tag opens that tag's feed; back with the chip.
  const pill = log(page, 'quote').locator('[data-pill-kind="tag"]', { hasText: 'invoices' });
  assert.equal(await pill.getAttribute('title'), 'Find the messages about invoices · Cmd- or Ctrl-click adds it to the filter');
  await log(page, 'quote').locator('[data-pill-kind="tag"]', { hasText: '#quotes' }).first().waitFor();
  assert.equal(await log(page, 'quote').locator('button[data-pill-kind="tag"]', { hasText: '#quotes' }).count(), 0, 'a selected tag is plain text');
  await h.screenshot(page, 'tags-feed');

  // Ctrl-click adds a tag to the filter: removable chips, the address follows.
  await chip(page, 'invoices').click({ modifiers: ['Control'] });
  await page.getByRole('button', { name: 'Take invoices out of the filter' }).first().waitFor();
  await addressIs(page, /tag=quote,invoice/);
  await log(page, 'Messages carrying quote · invoices').getByText('A second').waitFor();
  assert.equal(await log(page, 'Messages carrying quote · invoices').getByText('Words to keep').count(), 0);
  await page.getByRole('button', { name: 'Take invoices out of the filter' }).first().click();
  await addressIs(page, /tag=quote(&|$)/);

  // The composer writes to the newest writable thread and appends the hashtag.
  const to = page.getByLabel('The thread this message goes to');
  assert.equal(await to.inputValue(), ids.home);
  await page.getByLabel('Write a message…').fill('From the feed');
  await page.getByLabel('Write a message…').press('Enter');
  await log(page, 'quote').getByText('From the feed').waitFor({ timeout: 15_000 });
  const sent = await owner.from('messages').select('body, conversation_id').eq('body', 'From the feed #quote');
  assert.deepEqual(sent.data, [{ body: 'From the feed #quote', conversation_id: ids.home }]);

  // A reply goes to its message's thread whatever "To" names.
  await log(page, 'quote').getByText('Words to keep').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Reply' }).click();
  assert.equal(await to.inputValue(), ids.projects);
  await page.getByLabel('Write a message…').fill('Answer in #quotes');
  await page.getByLabel('Write a message…').press('Enter');
  await log(page, 'quote').getByText('Answer in').waitFor({ timeout: 15_000 });
  const answer = await owner.from('messages').select('body, conversation_id, reply_to').eq('body', 'Answer in #quotes').single();
  assert.equal(answer.data.conversation_id, ids.projects);
  assert.ok(answer.data.reply_to, 'sent as a reply');

  // The share link opens the feed in a second window.
  await page.getByRole('button', { name: 'Copy the link to quote' }).click();
  await page.getByRole('button', { name: 'Link copied' }).waitFor();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(link, 'https://vell.example/t/quote');
  const second = await context.newPage();
  await second.goto(`${h.site}?tag=${link.split('/t/')[1]}`);
  await feedTitle(second).getByText('quote').waitFor();
  assert.deepEqual(errors, []);
});

test('feed pages of fifty, older on demand', async () => {
  const { data: tag } = await owner.rpc('create_tag', { p_family_id: ids.space, p_name: 'paged' });
  const rows = Array.from({ length: 55 }, (_, i) => ({
    conversation_id: ids.projects, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: `Paged ${String(i).padStart(2, '0')} #paged`,
  }));
  const { error } = await owner.from('messages').insert(rows);
  assert.ifError(error);
  const { page } = await open('owner@vell.test', `${h.site}?tag=${tag.slug}`);
  const feed = log(page, 'paged');
  // (The back end stamps each row with its own time: the pages follow the ids.)
  await feed.locator('[data-message-id]').nth(49).waitFor();
  assert.equal(await feed.locator('[data-message-id]').count(), 50);
  await feed.getByRole('button', { name: 'Older messages' }).click();
  await feed.locator('[data-message-id]').nth(54).waitFor();
  assert.equal(await feed.getByRole('button', { name: 'Older messages' }).count(), 0);
  assert.equal(await feed.locator('[data-message-id]').count(), 55);
});

test('an address naming no tag opens the manager, for the owner only', async () => {
  const { page } = await open('owner@vell.test', `${h.site}?tag=nothing-here`);
  await page.locator('[data-screen="TagsManager"]').waitFor();
  const { page: memberPage } = await open('member@vell.test', `${h.site}?tag=nothing-here`);
  await memberPage.getByTestId('sidebar-tags').waitFor();
  await memberPage.waitForTimeout(500);
  assert.equal(await memberPage.locator('[data-screen="TagsManager"]').count(), 0);
  // Nor does a member get the owner's menu on a chip.
  await chip(memberPage, 'invoices').click({ button: 'right' });
  assert.equal(await memberPage.getByRole('menu').count(), 0);
});

test('the search opened while the space is still loading stays in front when the first thread comes', async () => {
  const context = await h.newProfile();
  await h.signedIn(context, 'owner@vell.test');
  // The threads arrive late, as on a slow network.
  await context.route(/\/rest\/v1\/conversations/, async (route) => {
    await new Promise((r) => setTimeout(r, 1500));
    await route.continue();
  });
  const page = await context.newPage();
  await page.goto(h.site);
  await page.getByRole('button', { name: 'Search the messages' }).first().click();
  const field = page.getByRole('searchbox', { name: 'Search the messages' });
  await field.waitFor();
  await page.getByRole('navigation', { name: 'Groups' }).locator(`button[data-row="${ids.home}"]`).waitFor();
  await page.waitForTimeout(300);
  assert.equal(await field.isVisible(), true);
  await context.close();
});

test('the search finds a new message with its hits marked, and the tag chip narrows it', async () => {
  await say(owner, ids.projects, 'The zebra crossing is painted');
  await say(owner, ids.home, 'Another zebra, in the invoices');
  const { page, errors } = await open();
  await chip(page, 'invoices').waitFor();
  await page.getByRole('button', { name: 'Search the messages' }).first().click();
  const field = page.getByRole('searchbox', { name: 'Search the messages' });
  await assert.doesNotReject(field.waitFor());
  await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Search the messages');
  assert.equal(await page.getByTestId('search-empty').innerText(), 'A word, or a tag of the left panel: every message that names it, across the threads.');
  await field.fill('zebra');
  await page.getByTestId('search-results').locator('[data-hit]').nth(1).waitFor();
  assert.deepEqual(await page.getByTestId('search-results').locator('mark').allInnerTexts(), ['zebra', 'zebra']);
  await h.screenshot(page, 'tags-search');

  // From a tag's feed the search is limited to that tag.
  await chip(page, 'invoices').click();
  await page.getByRole('button', { name: 'Search the words of invoices' }).click();
  await page.getByRole('button', { name: 'Search all the messages, not only invoices' }).waitFor();
  await page.getByRole('searchbox', { name: 'Search the messages' }).fill('zebra');
  await page.getByTestId('search-results').getByText('Another').waitFor();
  assert.equal(await page.getByTestId('search-results').locator('[data-hit]').count(), 1);

  // A hit opens its thread at the message.
  await page.getByTestId('search-results').locator('[data-hit]').click();
  await page.locator(`section[data-thread="${ids.home}"]`).waitFor();
  assert.deepEqual(errors, []);
});

test('a search the back end does not answer says so, and is never shown as no hit', async () => {
  await say(owner, ids.home, 'The okapi was seen at noon');
  const { page, errors } = await open();
  await chip(page, 'invoices').waitFor();
  await h.fault(page, '/rest/v1/rpc/search_messages', { status: 503, body: { code: '57014', message: 'the request took too long and was stopped: try again' } });
  await page.getByRole('button', { name: 'Search the messages' }).first().click();
  const field = page.getByRole('searchbox', { name: 'Search the messages' });
  await field.fill('okapi');
  const failed = page.getByTestId('search-failed');
  await failed.waitFor();
  assert.equal(await failed.innerText(), 'The search did not go through. Try again in a moment.');
  assert.equal(await page.getByTestId('search-empty').count(), 0);
  await h.screenshot(page, 'tags-search-failed');

  // Once the back end answers again, the next search shows its hits.
  await page.unrouteAll();
  await field.fill('okapi was');
  await page.getByTestId('search-results').locator('[data-hit]').first().waitFor();
  assert.equal(await failed.count(), 0);
  assert.deepEqual(errors, []);
});

test('readers are given and withdrawn from the feed', async () => {
  const { page } = await open();
  await chip(page, 'invoices').click();
  await page.getByRole('button', { name: 'Agents reading this tag — invoices' }).click();
  const panel = page.getByTestId('tag-readers');
  await panel.getByLabel('Give it to an agent…').selectOption({ label: 'Bruno' });
  await page.getByRole('button', { name: 'Give to read' }).click();
  await panel.locator('[data-reader="Bruno"]').waitFor();
  await panel.getByRole('button', { name: 'Withdraw from Bruno' }).click();
  await panel.locator('[data-reader="Bruno"]').waitFor({ state: 'detached' });
  const { data } = await owner.from('agent_grants').select('revoked_at').eq('kind', 'tag').eq('agent_id', ids.bruno);
  assert.ok(data.length >= 1 && data.every((g) => g.revoked_at));
});

test('the tags manager creates, renames, pins, hides and restores, sorts, filters and links', async () => {
  const { page, errors } = await open();
  await page.getByRole('button', { name: 'Every tag' }).click();
  const manager = page.locator('[data-screen="TagsManager"]');
  await manager.getByRole('textbox', { name: 'New tag' }).fill('Zeta words');
  await manager.getByRole('button', { name: 'New tag' }).click();
  const zeta = manager.locator('tr[data-tag-row="zeta-word"]');
  await zeta.waitFor();

  await zeta.getByRole('button', { name: 'Rename — Zeta words' }).click();
  await zeta.getByRole('textbox', { name: 'Rename' }).fill('Zeta kept');
  await zeta.getByRole('textbox', { name: 'Rename' }).press('Enter');
  await zeta.getByTitle('Find the messages about Zeta kept').waitFor();
  await zeta.getByRole('button', { name: 'Keep in the panel — Zeta kept' }).click();
  await zeta.getByText('in the panel').waitFor();

  // Sorted by messages, descending: kept after a reload.
  await manager.getByRole('button', { name: 'Sort by Messages' }).click();
  await manager.getByRole('button', { name: 'Sort by Messages' }).click();
  await page.reload();
  await page.getByRole('button', { name: 'Every tag' }).click();
  await zeta.waitFor();
  assert.equal(await manager.locator('th[aria-sort="descending"]').innerText(), 'Messages');
  assert.equal(await zeta.getByTitle(/Find the messages about/).innerText(), 'Zeta kept');
  // Back to the manager's own order: the pinned tag first.
  await manager.getByRole('button', { name: 'Sort by Messages' }).click();
  assert.equal(await manager.locator('tr[data-tag-row]').first().getAttribute('data-tag-row'), 'invoice');
  assert.equal(await page.getByTestId('sidebar-tags').locator('button[data-tag-chip]').first().getAttribute('data-tag-chip'), 'invoices');

  await zeta.getByRole('button', { name: 'Hide — Zeta kept' }).click();
  await zeta.getByText('hidden', { exact: true }).waitFor();
  await zeta.getByRole('button', { name: 'Show again — Zeta kept' }).click();
  await zeta.getByText('in the panel').waitFor();

  // The kind filter, "Not sorted" included.
  await zeta.getByLabel('Kind of Zeta kept').selectOption('project');
  await manager.getByLabel('Kind', { exact: true }).selectOption('project');
  await zeta.waitFor();
  assert.equal(await manager.locator('tr[data-tag-row]').count(), 1);
  await manager.getByLabel('Kind', { exact: true }).selectOption('unsorted');
  await zeta.waitFor({ state: 'detached' });
  await manager.getByLabel('Kind', { exact: true }).selectOption('none');

  // A link to a CRM contact; an unknown address keeps the form open.
  await zeta.getByRole('button', { name: 'Link Zeta kept to an object' }).click();
  const url = manager.locator('input[name="url"]');
  await url.fill('https://unknown.example/x');
  await url.press('Enter');
  await manager.getByText('No connected system recognises this address.').waitFor();
  await url.fill(CONTACT);
  await url.press('Enter');
  await manager.locator('[data-tag-object="zeta-word"]').getByText('Contact', { exact: true }).waitFor();
  await h.screenshot(page, 'tags-manager');
  await manager.getByRole('button', { name: 'Remove the link' }).click();
  await manager.locator('[data-tag-object="zeta-word"]').waitFor({ state: 'detached' });
  assert.deepEqual(errors, []);
});

test('the favourites feed follows "Add to Favourites"', async () => {
  const kept = await say(owner, ids.projects, 'A message kept before');
  const id = await say(owner, ids.projects, 'A message worth keeping');
  assert.ifError((await owner.from('message_favourites').insert({ message_id: kept, account_id: ids.owner })).error);
  const { page } = await open();
  await page.getByTitle('List the favourite messages').click();
  const feed = log(page, 'Favourite messages');
  await feed.getByText('A message kept before').waitFor();
  assert.equal(await feed.getByText('A message worth keeping').count(), 0);
  assert.ifError((await owner.from('message_favourites').insert({ message_id: id, account_id: ids.owner })).error);
  await feed.getByText('A message worth keeping').waitFor({ timeout: 15_000 });
  await owner.from('message_favourites').delete().eq('message_id', kept);
  await feed.getByText('A message kept before').waitFor({ state: 'detached', timeout: 15_000 });
});
