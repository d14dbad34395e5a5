// The signed-in shell in Chromium against the local back end: the sidebar of the seeded space,
// unread counts live, drag reorder, refused and failed reads, the offline start, invitations,
// the device heartbeat, sign-out, the space switcher, and what each role sees.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

let h;
before(async () => {
  h = await startPageHarness();
  await h.seed();
});
after(async () => { await h?.stop(); });

async function open(address, { url = h.site, context: given, ...options } = {}) {
  const context = given ?? await h.newProfile(options);
  if (!given) await h.signedIn(context, address);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return { context, page, errors, ready: page.goto(url) };
}

const sidebar = (page) => page.getByRole('navigation', { name: 'Groups' });
const section = (page, name) => sidebar(page).getByRole('region', { name, exact: true });
const row = (page, id) => sidebar(page).locator(`button[data-row="${id}"]`);
async function rows(page, name) {
  return section(page, name).locator('button[data-row]').evaluateAll((buttons) =>
    buttons.map((b) => b.querySelector('span.block')?.textContent ?? ''));
}
async function sections(page) {
  return sidebar(page).getByRole('region').evaluateAll((regions) => regions.map((r) => r.getAttribute('aria-label')));
}

test('the owner sees the seeded space section by section, and a pin moves a group into Favourites', async () => {
  const { context, page, errors, ready } = await open('owner@vell.test');
  await ready;
  await section(page, 'Agents').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Spaces' }).innerText(), 'Maison Test');
  assert.deepEqual(await sections(page), ['Agents', 'People', 'Groups', 'Tags']);
  assert.deepEqual(await rows(page, 'Agents'), ['Ada', 'Bruno']);
  assert.deepEqual(await rows(page, 'People'), ['Mia Member', 'Adam Admin', 'Gus Guest']);
  assert.deepEqual(await rows(page, 'Groups'), ['Sales', 'Website', 'Projects', 'Family']);
  // The newest thread opened by itself.
  assert.equal(await row(page, ids.sales).getAttribute('aria-current'), 'true');
  await h.screenshot(page, 'shell-wide');

  await row(page, ids.projects).click({ button: 'right' });
  const menu = page.getByRole('menu');
  assert.deepEqual(await menu.getByRole('menuitem').allInnerTexts(),
    ['Mark as read', 'Mark all as read', 'Add to Favourites', 'Rename', 'Members', 'Mute', 'Archive', 'Delete thread']);
  await h.screenshot(page, 'shell-thread-menu');
  // A letter moves the focus on to the next item starting with it, in turn.
  for (const key of 'mmm') await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Mute');
  await h.screenshot(page, 'shell-thread-menu-typed');
  await menu.getByRole('menuitem', { name: 'Add to Favourites' }).click();
  await section(page, 'Favourites').waitFor();
  assert.deepEqual(await sections(page), ['Favourites', 'Agents', 'People', 'Groups', 'Tags']);
  assert.deepEqual(await rows(page, 'Favourites'), ['Projects']);
  await page.reload();
  await section(page, 'Favourites').waitFor();
  assert.deepEqual(await rows(page, 'Favourites'), ['Projects']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a message from someone else raises the unread count live, and opening the thread clears it', async () => {
  const { context, page, ready } = await open('owner@vell.test');
  await ready;
  await row(page, ids.home).getByRole('img', { name: '7 unread' }).waitFor();
  const mia = await h.userClient('member@vell.test');
  const { error } = await mia.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.member, kind: 'text', body: 'Live one' });
  assert.equal(error, null);
  await row(page, ids.home).getByRole('img', { name: '8 unread' }).waitFor({ timeout: 10_000 });
  await row(page, ids.home).click();
  await row(page, ids.home).getByRole('img').waitFor({ state: 'detached' });
  const { data } = await (await h.userClient('owner@vell.test')).rpc('unread_counts');
  assert.equal(data.find((r) => r.conversation_id === ids.home)?.unread ?? 0, 0);
  await context.close();
});

test('dragging a group onto another sends one upsert, and the order holds after a reload', async () => {
  const { context, page, ready } = await open('owner@vell.test');
  const upserts = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().includes('/rest/v1/conversation_members')) upserts.push(request.postDataJSON());
  });
  await ready;
  await section(page, 'Groups').waitFor();
  const rowIds = await section(page, 'Groups').locator('button[data-row]').evaluateAll((b) => b.map((x) => x.dataset.row));
  const before = await rows(page, 'Groups');
  assert.ok(rowIds.length >= 3);
  const [first, last] = [rowIds[0], rowIds.at(-1)];
  const after = [before.at(-1), ...before.slice(0, -1)];
  await row(page, last).dragTo(row(page, first));
  await page.waitForFunction((name) => document.querySelector('[aria-label="Groups"] section[aria-label="Groups"] button[data-row] span.block')?.textContent === name, before.at(-1));
  assert.equal(upserts.length, 1);
  assert.deepEqual(upserts[0], [{ conversation_id: last, pinned: false, position: 0, member_kind: 'human', member_id: ids.owner }]);
  assert.deepEqual(await rows(page, 'Groups'), after);
  // A drop onto another section's row changes nothing.
  await row(page, first).dragTo(row(page, ids.projects));
  assert.equal(upserts.length, 1);
  await page.reload();
  await section(page, 'Groups').waitFor();
  assert.deepEqual(await rows(page, 'Groups'), after);
  await context.close();
});

test('a refused spaces read keeps the space on screen and asks for no new space', async () => {
  const { context, page, ready } = await open('owner@vell.test');
  const refusals = [];
  page.on('console', (m) => { if (m.type() === 'error' && m.text().startsWith('space data')) refusals.push(m.text()); });
  await ready;
  await section(page, 'Agents').waitFor();
  await h.fault(page, '/rest/v1/families', { status: 401, body: { code: 'PGRST301', message: 'JWT expired' } });
  // Back online: every view reloads.
  await context.setOffline(true);
  await context.setOffline(false);
  await page.waitForTimeout(1500);
  assert.ok(refusals.length >= 1, 'the refusal was read and logged');
  assert.equal(await page.getByRole('button', { name: 'Spaces' }).innerText(), 'Maison Test');
  assert.deepEqual(await rows(page, 'Agents'), ['Ada', 'Bruno']);
  await context.close();
});

test('a fresh start whose spaces read is refused shows nothing new, not an empty space', async () => {
  const { context, page } = await open('owner@vell.test', { url: 'about:blank' });
  await h.fault(page, '/rest/v1/families', { status: 500, body: { code: 'XX000', message: 'boom' } });
  await page.goto(h.site);
  await page.getByTestId('main-placeholder').getByText('…').waitFor();
  await page.waitForTimeout(1000);
  assert.equal(await page.getByTestId('main-placeholder').innerText(), '…');
  assert.equal(await page.getByRole('button', { name: 'Spaces' }).count(), 0);
  await context.close();
});

test('starting without the back end after a first session shows the cached threads, marked offline', async () => {
  const context = await h.newProfile();
  await h.signedIn(context, 'owner@vell.test');
  const first = await context.newPage();
  await first.goto(h.site);
  await section(first, 'Groups').waitFor();
  await first.waitForTimeout(1000); // the snapshot and the pre-cache are written
  const cached = await first.evaluate(() => new Promise((done) => {
    const open = indexedDB.open('vell-cache', 1);
    open.onsuccess = () => {
      const keys = open.result.transaction('kv').objectStore('kv').getAllKeys();
      keys.onsuccess = () => done(keys.result);
    };
  }));
  assert.ok(cached.some((k) => k.startsWith('family:')), 'the snapshot is cached');
  assert.ok(cached.some((k) => k.startsWith('thread:')), 'recent threads are cached');
  await first.close();

  const page = await context.newPage();
  await h.fault(page, '', { abort: true });
  await page.goto(h.site);
  await page.getByRole('status').getByText(/^Offline · threads as read at \d\d:\d\d( [AP]M)?$/).waitFor({ timeout: 15_000 });
  assert.deepEqual(await rows(page, 'Agents'), ['Ada', 'Bruno']);
  assert.ok((await rows(page, 'Groups')).includes('Family'));
  await h.screenshot(page, 'shell-offline-start');
  await context.close();
});

test('an invitation link is taken from the address without a history entry; a refused token shows its text', async () => {
  const { context, page } = await open('newcomer@vell.test', { url: 'about:blank' });
  await page.addInitScript(() => { window.startLength ??= history.length; });
  await page.goto(`${h.site}?invitation=not-a-token`);
  await page.getByText(/^The invitation of the link could not be accepted: .+/).waitFor();
  assert.equal(new URL(page.url()).searchParams.has('invitation'), false);
  assert.equal(await page.evaluate(() => history.length - window.startLength), 0);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('vell.invitation')), null);
  await context.close();
});

test('an invitation that gets no answer waits in session storage for the next load', async () => {
  const { context, page } = await open('newcomer@vell.test', { url: 'about:blank' });
  await h.fault(page, '/rest/v1/rpc/accept_family_invitation', { abort: true });
  await page.goto(`${h.site}?invitation=kept-token`);
  await page.waitForFunction(() => !location.search.includes('invitation'));
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('vell.invitation')), 'kept-token');
  await context.close();
});

test('the lead tab registers this device at once and again a minute later', async () => {
  const { context, page } = await open('member@vell.test', { url: 'about:blank' });
  const beats = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().includes('/rest/v1/devices')) beats.push(request.postDataJSON());
  });
  await page.clock.install();
  await page.goto(h.site);
  await section(page, 'Agents').waitFor();
  await page.waitForFunction(() => true);
  for (let i = 0; i < 50 && beats.length < 1; i++) await page.waitForTimeout(100);
  assert.equal(beats.length, 1);
  assert.equal(beats[0].name, 'web · en-US');
  assert.equal(beats[0].platform, 'web');
  assert.equal(beats[0].account_id, ids.member);
  await page.clock.fastForward(60_000);
  for (let i = 0; i < 50 && beats.length < 2; i++) await page.waitForTimeout(100);
  assert.equal(beats.length, 2);
  assert.equal(beats[1].id, beats[0].id);
  assert.ok(beats[1].last_seen_at > beats[0].last_seen_at);
  const mia = await h.userClient('member@vell.test');
  const { data } = await mia.from('devices').select('id, name').eq('id', beats[0].id);
  assert.deepEqual(data, [{ id: beats[0].id, name: 'web · en-US' }]);
  await context.close();
});

test('signing out empties the offline cache', async () => {
  const { context, page, ready } = await open('member@vell.test');
  await ready;
  await section(page, 'Agents').waitFor();
  await page.waitForTimeout(800);
  const count = () => page.evaluate(() => new Promise((done) => {
    const open = indexedDB.open('vell-cache', 1);
    open.onsuccess = () => {
      const r = open.result.transaction('kv').objectStore('kv').count();
      r.onsuccess = () => { open.result.close(); done(r.result); };
    };
  }));
  assert.ok((await count()) > 0);
  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByRole('heading', { name: 'Sign in to Vell' }).waitFor();
  assert.equal(await count(), 0);
  await context.close();
});

test('the owner and the guest see the sidebars their rights give', async () => {
  const guest = await open('guest@vell.test');
  await guest.ready;
  await section(guest.page, 'Groups').waitFor();
  assert.deepEqual(await rows(guest.page, 'Groups'), ['Projects']);
  assert.ok(!(await sections(guest.page)).includes('Favourites'));
  await row(guest.page, ids.projects).click({ button: 'right' });
  assert.deepEqual(await guest.page.getByRole('menu').getByRole('menuitem').allInnerTexts(), ['Add to Favourites']);
  await guest.page.keyboard.press('Escape');
  await h.screenshot(guest.page, 'shell-guest');
  await guest.context.close();
});

test('the space switcher shows another space, from the menu and from the keyboard', async () => {
  const owner = await h.userClient('owner@vell.test');
  const made = await owner.from('families').insert({ owner_id: ids.owner, name: 'Second space' }).select('id').single();
  assert.equal(made.error, null);
  const { context, page, ready } = await open('owner@vell.test');
  await ready;
  await section(page, 'Agents').waitFor();
  const switcher = page.getByRole('button', { name: 'Spaces' });
  await switcher.click();
  const menu = page.getByRole('menu', { name: 'Spaces' });
  assert.deepEqual(await menu.locator('[role^="menuitem"]').allInnerTexts(), ['Maison Test', 'Second space', 'New space']);
  assert.equal(await menu.getByRole('menuitemradio', { name: 'Maison Test' }).getAttribute('aria-checked'), 'true');
  await h.screenshot(page, 'shell-space-menu');
  // By keyboard: down to the second space, Enter.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Spaces' }).getByText('Second space').waitFor();
  // Nothing of the first space stays in the sidebar.
  await page.waitForFunction(() => !document.querySelector('nav section[aria-label="Agents"]'));
  assert.ok(!(await sidebar(page).innerText()).includes('Family'));
  await page.keyboard.press('Control+1');
  await page.getByRole('button', { name: 'Spaces' }).getByText('Maison Test').waitFor();
  await context.close();

  // Under 640 pixels the switcher is a bottom sheet with its title.
  const narrow = await open('owner@vell.test', { viewport: { width: 390, height: 760 } });
  await narrow.ready;
  await section(narrow.page, 'Agents').waitFor();
  assert.equal(await narrow.page.getByRole('main').isVisible(), false, 'no thread opens by itself');
  await h.screenshot(narrow.page, 'shell-narrow');
  await narrow.page.getByRole('button', { name: 'Spaces' }).click();
  await narrow.page.getByRole('menu', { name: 'Spaces' }).waitFor();
  await h.screenshot(narrow.page, 'shell-narrow-sheet');
  await narrow.page.keyboard.press('Escape');
  await row(narrow.page, ids.home).click();
  await narrow.page.getByRole('button', { name: 'Groups' }).waitFor();
  await h.screenshot(narrow.page, 'shell-narrow-thread');
  await narrow.context.close();
});

test('refused reads of the space lists keep what is shown and leave the cache as it was', async () => {
  const { context, page, ready } = await open('member@vell.test');
  const refusals = [];
  page.on('console', (m) => { if (m.type() === 'error' && m.text().startsWith('space data')) refusals.push(m.text()); });
  await ready;
  await section(page, 'Agents').waitFor();
  await page.waitForTimeout(800);
  const cachedAgents = () => page.evaluate(() => new Promise((done) => {
    const open = indexedDB.open('vell-cache', 1);
    open.onsuccess = () => {
      const store = open.result.transaction('kv').objectStore('kv');
      const all = store.getAll();
      all.onsuccess = () => { open.result.close(); done(all.result.find((e) => e.value?.agents)?.value.agents.length ?? null); };
    };
  }));
  assert.equal(await cachedAgents(), 2);
  await h.fault(page, '/rest/v1/agents', { status: 500, body: { code: 'XX000', message: 'refused' } });
  await h.fault(page, '/rest/v1/conversation_members', { status: 500, body: { code: 'XX000', message: 'refused' } });
  await context.setOffline(true);
  await context.setOffline(false);
  await page.waitForTimeout(2000);
  assert.ok(refusals.length >= 1, 'the refused reads were made and logged');
  assert.deepEqual(await rows(page, 'Agents'), ['Ada', 'Bruno']);
  assert.equal(await cachedAgents(), 2);
  await context.close();
});

test('menu ids and settings routes: the settings tab in the path, back to "/" when they close', async () => {
  const { context, page, ready, errors } = await open('owner@vell.test', { url: new URL('/settings/agents', h.site).href });
  await ready;
  await page.getByRole('tab', { name: 'Agents', selected: true }).waitFor();
  assert.equal(await sidebar(page).count(), 0, 'no sidebar beside the settings');
  await page.getByRole('button', { name: 'Close' }).first().click();
  await section(page, 'Agents').waitFor();
  assert.equal(new URL(page.url()).pathname, '/');
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'settings:people' })));
  await page.getByRole('tab', { name: 'People', selected: true }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/settings/people');
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'settings' })));
  await page.waitForFunction(() => location.pathname === '/settings');
  await page.keyboard.press('Escape');
  await section(page, 'Agents').waitFor();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'new-thread' })));
  await page.getByRole('dialog').waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test('archiving from the sidebar closes the thread and waits five seconds; Undo calls nothing', async () => {
  const { context, page } = await open('owner@vell.test', { url: 'about:blank' });
  const archives = [];
  page.on('request', (r) => { if (r.url().includes('/rpc/archive_conversation')) archives.push(r.postDataJSON()); });
  await page.clock.install();
  await page.goto(h.site);
  await section(page, 'Groups').waitFor();
  await row(page, ids.website).click();
  await row(page, ids.website).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Archive' }).click();
  await page.getByText('« Website » is archived.').waitFor();
  assert.equal(await row(page, ids.website).count(), 0);
  assert.equal(await sidebar(page).locator('button[aria-current="true"]').count(), 0, 'the shown thread closed');
  await page.getByRole('button', { name: 'Undo' }).click();
  await row(page, ids.website).waitFor();
  await page.clock.fastForward(6000);
  assert.deepEqual(archives, []);

  await row(page, ids.website).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Archive' }).click();
  await page.clock.fastForward(4000);
  assert.deepEqual(archives, []);
  await page.clock.fastForward(1500);
  await page.waitForFunction(() => true);
  for (let i = 0; i < 30 && archives.length === 0; i++) await page.waitForTimeout(100);
  assert.deepEqual(archives, [{ p_conversation_id: ids.website }]);
  await page.getByText('« Website » is archived.').waitFor({ state: 'detached' });
  await context.close();
});

test('a folded section stays folded after a reload, with the unread sum on its heading; night colours', async () => {
  const { context, page, ready } = await open('owner@vell.test', { colorScheme: 'dark' });
  await ready;
  await section(page, 'People').waitFor();
  await section(page, 'People').getByRole('button', { name: 'People' }).click();
  await section(page, 'People').getByRole('img', { name: /^\d+ unread$/ }).waitFor();
  assert.equal(await section(page, 'People').locator('button[data-row]').count(), 0);
  await page.reload();
  await section(page, 'People').waitFor();
  assert.equal(await section(page, 'People').getByRole('button', { name: 'People' }).getAttribute('title'), 'Unfold People');
  assert.equal(await section(page, 'People').locator('button[data-row]').count(), 0);
  await h.screenshot(page, 'shell-wide-night');
  await context.close();
});

test('Ctrl+Shift+F hides the sidebar beside the open thread, the choice is kept, and Escape brings it back', async () => {
  const { context, page, ready } = await open('member@vell.test');
  await ready;
  await section(page, 'Groups').waitFor();
  await page.locator('main').click({ position: { x: 5, y: 200 } });
  await page.keyboard.press('Control+Shift+F');
  await sidebar(page).waitFor({ state: 'detached' });
  await page.reload();
  await page.locator('main').waitFor();
  await page.waitForTimeout(500);
  assert.equal(await sidebar(page).count(), 0, 'full screen is kept for the account');
  await page.locator('main').click({ position: { x: 5, y: 200 } });
  await page.keyboard.press('Escape');
  await sidebar(page).waitFor();
  // Ctrl+2 with one space is let through.
  const prevented = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', { key: '2', ctrlKey: true, bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(prevented, false);
  await context.close();
});

test('a stored space the user does not belong to gives way to the first space they own', async () => {
  const context = await h.newProfile();
  await h.signedIn(context, 'owner@vell.test');
  await context.addInitScript((space) => localStorage.setItem('vell.family', space), ids.elsewhere);
  const page = await context.newPage();
  await page.goto(h.site);
  await section(page, 'Agents').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Spaces' }).innerText(), 'Maison Test');
  await context.close();
});

test('a change that the back end applies to no row is a refusal: the thread does not show as muted', async () => {
  const { context, page, ready } = await open('owner@vell.test');
  const logged = [];
  page.on('console', (m) => { if (m.type() === 'error') logged.push(m.text()); });
  await ready;
  await section(page, 'Groups').waitFor();
  // What row-level security does to an update it filters away: 200, no row.
  await page.route((url) => url.href.startsWith(`${h.backendUrl}/rest/v1/conversations`), (route) =>
    route.request().method() === 'PATCH'
      ? route.fulfill({ status: 200, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: '[]' })
      : route.continue());
  await row(page, ids.projects).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Mute' }).click();
  await page.waitForFunction(() => true);
  for (let i = 0; i < 30 && !logged.some((t) => t.startsWith('mute thread')); i++) await page.waitForTimeout(100);
  assert.ok(logged.some((t) => t.startsWith('mute thread')), 'the refusal is logged');
  await row(page, ids.projects).click({ button: 'right' });
  assert.ok(await page.getByRole('menuitem', { name: 'Mute' }).isVisible(), 'the thread still reads as not muted');
  await page.keyboard.press('Escape');
  await context.close();
});

test('long names are cut on one line with an ellipsis, in the sidebar and the thread header, day and night', async () => {
  const service = h.serviceClient();
  const longTitle = 'Projects of the whole family for the coming year, with every supplier and all their quotes';
  const { data: before } = await service.from('conversations').select('title').eq('id', ids.projects).single();
  const { data: person } = await service.from('accounts').select('first_name, last_name').eq('id', ids.member).single();
  await service.from('conversations').update({ title: longTitle }).eq('id', ids.projects);
  await service.from('accounts').update({ first_name: 'Maria-Theresia Walburga Amalia', last_name: 'von Habsburg-Lothringen' }).eq('id', ids.member);
  try {
    for (const colorScheme of ['light', 'dark']) {
      const { context, page, ready } = await open('owner@vell.test', { colorScheme, viewport: { width: 1100, height: 720 } });
      await ready;
      await row(page, ids.projects).click();
      const header = page.locator(`section[data-thread="${ids.projects}"] header`);
      await header.getByText(longTitle).waitFor();
      const cut = (locator) => locator.evaluate((el) => {
        const style = getComputedStyle(el);
        const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.5;
        return { ellipsis: style.textOverflow === 'ellipsis', cut: el.scrollWidth > el.clientWidth, oneLine: el.getBoundingClientRect().height <= line + 1 };
      });
      const whole = { ellipsis: true, cut: true, oneLine: true };
      assert.deepEqual(await cut(row(page, ids.projects).locator('span.block').first()), whole, 'the sidebar row');
      assert.deepEqual(await cut(header.getByText(longTitle)), whole, 'the header title');
      assert.deepEqual(await cut(section(page, 'People').getByText(/^Maria-Theresia/)), whole, 'the person row');
      // The long row keeps the height of its neighbours.
      const heights = await section(page, 'Groups').locator('button[data-row]').evaluateAll((rows) => rows.map((r) => Math.round(r.getBoundingClientRect().height)));
      assert.equal(new Set(heights).size, 1, `row heights ${heights}`);
      await h.screenshot(page, colorScheme === 'dark' ? 'shell-long-names-night' : 'shell-long-names');
      await context.close();
    }
  } finally {
    await service.from('conversations').update({ title: before.title }).eq('id', ids.projects);
    await service.from('accounts').update(person).eq('id', ids.member);
  }
});
