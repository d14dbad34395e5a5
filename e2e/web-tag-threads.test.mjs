// Tags inside threads and agents at work in feeds, in Chromium against the local back end: a
// thread narrowed by its tag bar, its pills and long presses; everything one agent wrote; typing
// agents in a tag feed, live; a long message folded around the feed's pill; back ends without
// the feed or the thread's tags.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';
import { insert, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

let h;
let db;
before(async () => {
  h = await startPageHarness();
  await h.seed();
  db = serviceClient(h);
});
after(async () => {
  db?.realtime.disconnect();
  await h?.stop();
});

async function open({ touch = false, faults = [] } = {}) {
  const context = await h.newProfile(touch ? { hasTouch: true, viewport: { width: 1280, height: 800 } } : { viewport: { width: 1280, height: 800 } });
  await h.signedIn(context, 'owner@vell.test');
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  for (const [path, fault] of faults) await h.fault(page, path, fault);
  await page.goto(h.site);
  return { context, page, errors };
}

async function say(threadId, body, fields = {}) {
  const [row] = await insert(db, 'messages', { conversation_id: threadId, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body, ...fields });
  return row.id;
}

const section = (page, threadId) => page.locator(`section[data-thread="${threadId}"]`);
async function showThread(page, threadId) {
  await page.locator(`button[data-row="${threadId}"]`).first().click();
  await section(page, threadId).getByRole('log').waitFor();
}
const bar = (page, threadId) => section(page, threadId).getByRole('group', { name: 'Tags of this thread' });
const barChip = (page, threadId, name) => bar(page, threadId).locator(`button[data-tag-chip="${name}"]`);
const sidebarChip = (page, name) => page.getByTestId('sidebar-tags').locator(`button[data-tag-chip="${name}"]`);
const bubble = (page, id) => page.locator(`[data-message-id="${id}"]`);

// A finger held on an element, through the browser's own touch input.
async function longPress(page, locator, ms = 700) {
  const box = await locator.boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('a thread narrowed by its tags: the bar, a pill, sending and "Show the whole thread"', async () => {
  const bank = await say(ids.sales, 'The #bank statement came');
  const both = await say(ids.sales, 'Paid through the #bank, see #invoices');
  const plain = await say(ids.sales, 'Nothing to tag here');
  const invoices = await say(ids.sales, 'One more word about #invoices');
  const { context, page, errors } = await open();
  await showThread(page, ids.sales);
  await barChip(page, ids.sales, 'bank').waitFor();
  assert.equal(await barChip(page, ids.sales, 'bank').getAttribute('title'), 'Show only the messages of this thread about bank');

  // One tag: only this thread's messages carrying it, without the chips of other threads.
  await barChip(page, ids.sales, 'bank').click();
  const log = section(page, ids.sales).getByRole('log');
  await bubble(page, bank).waitFor();
  await bubble(page, plain).waitFor({ state: 'detached' });
  assert.equal(await bubble(page, invoices).count(), 0);
  assert.equal(await log.locator('[data-thread-chip]').count(), 0);
  assert.equal(await barChip(page, ids.sales, 'bank').getAttribute('aria-pressed'), 'true');

  // Ctrl-click adds the second tag: only the message carrying both.
  assert.match(await barChip(page, ids.sales, 'invoices').getAttribute('title'), /Cmd- or Ctrl-click adds it to the filter/);
  await barChip(page, ids.sales, 'invoices').click({ modifiers: ['Control'] });
  await bubble(page, bank).waitFor({ state: 'detached' });
  await bubble(page, both).waitFor();
  await h.screenshot(page, 'thread-tags-narrowed');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForTimeout(400); // colours ease over

  await h.screenshot(page, 'thread-tags-narrowed-night');
  await page.emulateMedia({ colorScheme: 'light' });

  // The whole thread again, at its newest message.
  await section(page, ids.sales).getByRole('button', { name: 'Show the whole thread' }).click();
  await bubble(page, plain).waitFor();
  await page.waitForFunction((id) => {
    const box = document.querySelector(`section[data-thread="${id}"] [role="log"]`);
    return box && box.scrollHeight - box.scrollTop - box.clientHeight < 4;
  }, ids.sales, { timeout: 5000 });
  assert.equal(await section(page, ids.sales).getByRole('button', { name: 'Show the whole thread' }).count(), 0);

  // A pinned tag's pill narrows the thread the same way; a pill of the chosen tag is only text.
  const pill = bubble(page, invoices).locator(`button[data-pill-id="${ids.invoices}"]`);
  assert.equal(await pill.getAttribute('title'), 'Show only the messages of this thread about invoices');
  await pill.click();
  await bubble(page, plain).waitFor({ state: 'detached' });
  await bubble(page, invoices).locator(`span[data-pill-id="${ids.invoices}"]`).waitFor();

  // Nothing carries a tag the thread does not have: the empty text says so.
  await barChip(page, ids.sales, 'bank').click({ modifiers: ['Control'] });
  await barChip(page, ids.sales, 'invoices').click({ modifiers: ['Control'] });
  await bubble(page, both).waitFor();
  // Sending shows the whole thread.
  const composer = section(page, ids.sales).getByRole('textbox').first();
  await composer.fill('Back to everything');
  await composer.press('Enter');
  await section(page, ids.sales).getByText('Back to everything').waitFor();
  await bubble(page, plain).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test('long presses: a sidebar chip opens its menu, a bar chip adds to the filter', async () => {
  const { context, page, errors } = await open({ touch: true });
  await sidebarChip(page, 'bank').waitFor();
  await longPress(page, sidebarChip(page, 'bank'));
  const menu = page.getByRole('menu');
  await menu.getByRole('menuitem', { name: 'Rename' }).waitFor();
  await menu.getByRole('menuitem', { name: 'Hide' }).waitFor();
  // The press was no click: no feed opened.
  assert.equal(await page.getByTestId('feed-title').count(), 0);
  await h.screenshot(page, 'tag-chip-long-press-menu');
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });

  await showThread(page, ids.sales);
  await barChip(page, ids.sales, 'bank').click();
  await section(page, ids.sales).getByRole('button', { name: 'Show the whole thread' }).waitFor();
  // Held on the second chip: added (as with Ctrl), not opened alone.
  await longPress(page, barChip(page, ids.sales, 'invoices'));
  await page.waitForFunction(() => document.querySelectorAll('[role="group"][aria-label="Tags of this thread"] [aria-pressed="true"]').length === 2);
  // A short tap opens one tag alone, as a click does.
  await barChip(page, ids.sales, 'bank').tap();
  await page.waitForFunction(() => document.querySelectorAll('[role="group"][aria-label="Tags of this thread"] [aria-pressed="true"]').length === 1);
  assert.equal(await barChip(page, ids.sales, 'bank').getAttribute('aria-pressed'), 'true');
  assert.deepEqual(errors, []);
  await context.close();
});

test('"All" shows every message of the agent across threads; a back end without the feed drops the switch', async () => {
  const { context, page, errors } = await open();
  await showThread(page, ids.adaDirect);
  const scope = section(page, ids.adaDirect).getByRole('group', { name: 'Which messages of Ada to show' });
  await scope.getByRole('button', { name: 'All' }).click();
  const log = section(page, ids.adaDirect).getByRole('log');
  await bubble(page, ids.adaHello).waitFor();
  assert.match(await log.locator(`[data-thread-chip="${ids.home}"]`).first().innerText(), /In Family/);
  await h.screenshot(page, 'thread-agent-all');
  await scope.getByRole('button', { name: 'Thread' }).click();
  await bubble(page, ids.adaHello).waitFor({ state: 'detached' });
  await context.close();

  const missing = { status: 404, body: { code: 'PGRST202', message: 'Could not find the function' } };
  const old = await open({ faults: [['/rest/v1/rpc/tag_feed', missing], ['/rest/v1/rpc/thread_tags', missing]] });
  await showThread(old.page, ids.sales);
  await showThread(old.page, ids.adaDirect);
  const oldScope = section(old.page, ids.adaDirect).getByRole('group', { name: 'Which messages of Ada to show' });
  await oldScope.getByRole('button', { name: 'All' }).click();
  await oldScope.waitFor({ state: 'detached' });
  // The thread itself stays, and no bar of the thread's tags shows without its procedure.
  await section(old.page, ids.adaDirect).getByRole('log').waitFor();
  await showThread(old.page, ids.sales);
  await section(old.page, ids.sales).getByText('Nothing to tag here').waitFor();
  assert.equal(await bar(old.page, ids.sales).count(), 0);
  assert.deepEqual([...errors, ...old.errors], []);
  await old.context.close();
});

test('agents at work show in a tag feed, from the first read and live', async () => {
  const asked = await say(ids.projects, 'Who checks the #bank fees?');
  const [running] = await insert(db, 'runner_jobs', { message_id: asked, conversation_id: ids.projects, agent_id: ids.bruno, status: 'running' });
  const { context, page, errors } = await open();
  await sidebarChip(page, 'bank').click();
  const log = page.getByRole('log', { name: 'bank' });
  await bubble(page, asked).waitFor();
  const bruno = log.getByRole('status', { name: 'Bruno is writing…' });
  await bruno.waitFor();
  await h.screenshot(page, 'tag-feed-typing');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForTimeout(400); // colours ease over

  await h.screenshot(page, 'tag-feed-typing-night');
  await page.emulateMedia({ colorScheme: 'light' });

  const { error } = await db.from('runner_jobs').update({ status: 'done' }).eq('id', running.id);
  assert.equal(error, null);
  await bruno.waitFor({ state: 'detached', timeout: 15_000 });

  // A job on a message of another tag does not show; one on the feed's message does.
  const other = await say(ids.projects, 'Nothing about that tag');
  await insert(db, 'runner_jobs', { message_id: other, conversation_id: ids.projects, agent_id: ids.ada, status: 'running' });
  const [again] = await insert(db, 'runner_jobs', { message_id: asked, conversation_id: ids.projects, agent_id: ids.bruno, status: 'running' });
  await bruno.waitFor({ timeout: 15_000 });
  assert.equal(await log.getByRole('status', { name: 'Ada is writing…' }).count(), 0);
  await db.from('runner_jobs').delete().eq('id', again.id);
  await bruno.waitFor({ state: 'detached', timeout: 15_000 });
  assert.deepEqual(errors, []);
  await context.close();
});

test('a long message folds around the pill of the feed\'s tag', async () => {
  const lines = Array.from({ length: 45 }, (_, i) => `Line ${i + 1} of the monthly report.`);
  lines.splice(21, 0, '', 'The part that matters: the #bank charges doubled.');
  const long = await say(ids.projects, lines.join('\n'));
  const { context, page, errors } = await open();
  await sidebarChip(page, 'bank').click();
  const shown = bubble(page, long);
  await shown.waitFor();
  const fold = shown.locator('[data-fold="folded"]');
  await fold.waitFor();
  await shown.locator('[data-fold-lead]').waitFor();
  const pill = fold.locator(`[data-pill-id="${ids.bank}"]`);
  const inside = async () => {
    const [box, mark] = [await fold.boundingBox(), await pill.boundingBox()];
    return mark.y >= box.y && mark.y + mark.height <= box.y + box.height;
  };
  assert.ok(await inside(), 'the pill shows inside the folded box');
  // From the start of its paragraph: the line after the blank one is the first shown.
  const [box, mark] = [await fold.boundingBox(), await pill.boundingBox()];
  assert.ok(await fold.evaluate((el) => el.scrollTop) > 0);
  assert.ok(mark.y - box.y < mark.height, `the pill's line opens the box (${mark.y - box.y} px down)`);
  await h.screenshot(page, 'tag-feed-fold-anchor');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForTimeout(400); // colours ease over

  await h.screenshot(page, 'tag-feed-fold-anchor-night');
  await page.emulateMedia({ colorScheme: 'light' });

  // "Read more" shows the whole message from its start.
  await shown.getByRole('button', { name: 'Read more' }).click();
  await fold.waitFor({ state: 'detached' });
  assert.equal(await shown.locator('[data-fold-lead]').count(), 0);

  // In the thread itself the same message folds from its start.
  await page.getByRole('button', { name: 'Close bank' }).click();
  await showThread(page, ids.projects);
  const inThread = bubble(page, long).locator('[data-fold="folded"]');
  await inThread.waitFor();
  assert.equal(await inThread.evaluate((el) => el.scrollTop), 0);
  assert.equal(await bubble(page, long).locator('[data-fold-lead]').count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('older back ends: tags not kept by the owner, no kinds or tag links, no feed function', async () => {
  const row = (id, name, slug, message_count) => ({ id, family_id: ids.space, name, slug, message_count, last_message_at: null });
  const rows = [row(ids.invoices, 'invoices', 'invoice', 5), row(ids.bank, 'bank', 'bank', 3)];
  const missing = (code) => ({ status: 404, body: { code, message: 'not on this back end' } });
  const { context, page, errors } = await open({ faults: [['/rest/v1/rpc/list_tags', { status: 200, body: rows }]] });
  // A `tags` table without kinds and without the owner's columns: asking for one is answered as
  // the back end answers an unknown column.
  await page.route((url) => url.pathname === '/rest/v1/tags' && /\b(kind|pinned|hidden)\b/.test(url.searchParams.get('select') ?? ''), (route) => {
    const column = /\b(kind|pinned|hidden)\b/.exec(new URL(route.request().url()).searchParams.get('select'))[1];
    return route.fulfill({ status: 400, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: JSON.stringify({ code: '42703', message: `column tags.${column} does not exist` }) });
  });
  await h.fault(page, '/rest/v1/tag_objects', missing('PGRST205'));

  // Rows without `pinned`: no "Every tag", and a second chip replaces the first, even with Ctrl.
  await sidebarChip(page, 'bank').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Every tag' }).count(), 0);
  await sidebarChip(page, 'bank').click();
  await page.getByTestId('feed-title').getByText('bank').waitFor();
  await sidebarChip(page, 'invoices').click({ modifiers: ['Control'] });
  await page.getByTestId('feed-title').getByText('invoices').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Take bank out of the filter' }).count(), 0);
  // No owner's actions, readers or related tags on such a list; the share link stays.
  await page.getByRole('button', { name: 'Copy the link to invoices' }).waitFor();
  for (const name of ['Rename — invoices', 'Hide — invoices', 'Keep in the panel — invoices']) assert.equal(await page.getByRole('button', { name }).count(), 0, name);
  assert.equal(await page.getByRole('group', { name: 'Tags often found with invoices' }).count(), 0);
  // The chip's menu: renaming only, as rows without `hidden` cannot be hidden.
  await sidebarChip(page, 'bank').click({ button: 'right' });
  const menu = page.getByRole('menu');
  await menu.getByRole('menuitem', { name: 'Rename' }).waitFor();
  assert.deepEqual(await menu.getByRole('menuitem').allInnerTexts(), ['Rename']);
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });

  // An unknown slug opens the manager, without kinds and without links to objects.
  await page.goto(`${h.site}?tag=no-such-tag`);
  const manager = page.locator('[data-screen="TagsManager"]');
  await manager.getByTitle('Find the messages about invoices').waitFor();
  // Pinning and hiding need their columns; renaming does not.
  await manager.getByRole('button', { name: 'Rename — invoices' }).waitFor();
  for (const name of ['Keep in the panel — invoices', 'Hide — invoices']) assert.equal(await manager.getByRole('button', { name }).count(), 0, name);
  assert.equal(await manager.getByRole('combobox', { name: 'Kind' }).count(), 0);
  assert.equal(await manager.getByRole('button', { name: 'Link invoices to an object' }).count(), 0);
  await h.screenshot(page, 'tags-manager-older-back-end');
  await context.close();

  // Without `tag_feed`: a feed of two tags shows the first one's messages; the favourites, the search.
  const only = await say(ids.sales, 'Only the #bank on this one');
  await insert(db, 'message_favourites', { message_id: only, account_id: ids.owner });
  const old = await open({ faults: [['/rest/v1/rpc/tag_feed', missing('PGRST202')]] });
  await old.page.goto(`${h.site}?tag=bank,invoice`);
  await old.page.getByRole('button', { name: 'Take invoices out of the filter' }).waitFor();
  await bubble(old.page, only).waitFor();
  await old.page.getByTitle('List the favourite messages').click();
  const search = old.page.locator('[data-screen="SearchScreen"]');
  await search.getByRole('searchbox', { name: 'Search the messages' }).waitFor();
  await search.getByText('Only the #bank on this one').waitFor();
  assert.equal(await old.page.getByRole('log', { name: 'Favourite messages' }).count(), 0);
  assert.deepEqual([...errors, ...old.errors], []);
  await old.context.close();
});

test('the tags manager keeps what it shows when a read is refused', async () => {
  const { context, page, errors } = await open({ faults: [['/rest/v1/tag_objects', { status: 503 }]] });
  await page.goto(`${h.site}?tag=no-such-tag`);
  const manager = page.locator('[data-screen="TagsManager"]');
  await manager.getByTitle('Find the messages about bank').waitFor();
  // Links that could not be read are not offered as if no tag had one.
  assert.equal(await manager.getByRole('button', { name: 'Link bank to an object' }).count(), 0);
  // From now on the list itself is refused: an action's reread keeps the rows shown.
  let refused = 0;
  await page.route((url) => url.pathname === '/rest/v1/tags', (route) => {
    if (route.request().method() !== 'GET') return route.continue();
    refused++;
    return route.fulfill({ status: 503, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: '{"message":"unavailable"}' });
  });
  await manager.getByRole('button', { name: 'Keep in the panel — bank' }).click();
  while (refused === 0) await page.waitForTimeout(100);
  await page.waitForTimeout(300);
  await manager.getByTitle('Find the messages about bank').waitFor();
  await manager.getByTitle('Find the messages about invoices').waitFor();
  assert.equal(await manager.getByText('No tag.', { exact: true }).count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the tags manager says when its first read or a change is refused, and reads again on Retry', async () => {
  const { context, page, errors } = await open();
  let refuseReads = true;
  const answer = (route, status, body) => route.fulfill({ status, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: JSON.stringify(body) });
  await page.route((url) => url.pathname === '/rest/v1/tags', (route) => {
    const method = route.request().method();
    // Only the manager's own list (ordered by use) is refused; the sidebar's reads go on.
    const managerList = new URL(route.request().url()).searchParams.get('order')?.startsWith('message_count');
    if (method === 'GET' && managerList && refuseReads) return answer(route, 503, { message: 'unavailable' });
    if (method === 'PATCH') return answer(route, 403, { code: '42501', message: 'permission denied for table tags' });
    return route.continue();
  });
  await say(ids.sales, 'Only one message is #singular');
  await page.goto(`${h.site}?tag=no-such-tag`);
  const manager = page.locator('[data-screen="TagsManager"]');
  await manager.getByRole('alert').filter({ hasText: 'The tags could not be read.' }).waitFor();
  assert.equal(await manager.getByText('No tag.', { exact: true }).count(), 0);
  refuseReads = false;
  await manager.getByRole('button', { name: 'Retry' }).click();
  await manager.getByTitle('Find the messages about singular').waitFor();
  assert.equal(await manager.getByText('The tags could not be read.').count(), 0);
  // A tag of one message says so in the singular.
  await manager.getByRole('row').filter({ hasText: 'singular' }).getByText('1 message', { exact: true }).waitFor();
  await manager.getByRole('button', { name: 'Keep in the panel — singular' }).click();
  const refused = manager.getByRole('alert').filter({ hasText: /^The change was not saved: / });
  await refused.waitFor();
  assert.match(await refused.textContent(), /permission denied for table tags/);
  await h.screenshot(page, 'tags-manager-change-refused');
  assert.deepEqual(errors, []);
  await context.close();
});
