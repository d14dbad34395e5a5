// The thread and group dialogs in Chromium against a local back end of its own: "New thread"
// reusing the direct thread (an archived one restored), a second agent asking for a name and a
// face, saving a group without changes, a direct thread's new title, the delete dialog with its
// counts, the Groups tab with Restore, and what a member who is not the owner sees.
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

async function open(address, { path = '', ...options } = {}) {
  const context = await h.newProfile({ viewport: { width: 1200, height: 860 }, ...options });
  await h.signedIn(context, address);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const writes = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (r.method() !== 'GET' && url.pathname.startsWith('/rest/v1/')) writes.push({ method: r.method(), path: url.pathname, query: url.search, body: r.postDataJSON() });
  });
  await page.goto(new URL(path || '/', h.site).href);
  return { context, page, errors, writes };
}

const sidebar = (page) => page.getByRole('navigation', { name: 'Groups' });
const row = (page, id) => sidebar(page).locator(`button[data-row="${id}"]`);
const dialog = (page, name) => page.getByRole('dialog', { name });
const pick = (d, name) => d.getByRole('checkbox', { name: new RegExp(`^${name}\\b`) });

test('"New thread" with one agent reuses its direct thread; with two it asks for a name and a face and makes a group', async () => {
  const { context, page, errors, writes } = await open('owner@vell.test');
  await row(page, ids.sales).waitFor();
  await page.getByRole('button', { name: 'New thread' }).first().click();
  const d = dialog(page, 'New thread');
  await d.waitFor();
  await pick(d, 'Ada').click();
  assert.equal(await d.getByLabel('Name of the group').count(), 0);
  assert.equal(await d.getByRole('region', { name: 'Face' }).count(), 0);
  assert.equal(await pick(d, 'Ada').getAttribute('aria-checked'), 'true');
  await h.screenshot(page, 'thread-dialog-one-agent');
  await d.getByRole('button', { name: 'Create' }).click();
  await d.waitFor({ state: 'detached' });
  await page.locator(`section[data-thread="${ids.adaDirect}"]`).waitFor();
  assert.deepEqual(writes.filter((w) => w.path === '/rest/v1/conversations'), [], 'no thread is made');

  await page.getByRole('button', { name: 'New thread' }).first().click();
  await d.waitFor();
  await d.getByRole('button', { name: 'Create' }).click();
  await d.getByRole('alert').getByText('Choose at least one agent.').waitFor();
  await pick(d, 'Bruno').click();
  await pick(d, 'Ada').click();
  assert.equal(await pick(d, 'Bruno').getAttribute('aria-label'), 'Bruno (1)');
  assert.equal(await pick(d, 'Ada').getAttribute('aria-label'), 'Ada (2)');
  const title = d.getByLabel('Name of the group');
  assert.equal(await title.getAttribute('required'), '');
  await d.getByRole('region', { name: 'Face' }).waitFor();
  await d.getByRole('button', { name: 'Icons 5' }).click();
  await d.getByRole('radio', { name: 'Colour 3' }).click();
  // The name is required: the browser keeps the form until it is given.
  await d.getByRole('button', { name: 'Create' }).click();
  assert.equal(await d.isVisible(), true);
  await title.fill('Launch plan');
  // Keyboard: arrows move along the agents.
  await pick(d, 'Ada').focus();
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Bruno (1)');
  await h.screenshot(page, 'thread-dialog-two-agents');
  await d.getByRole('button', { name: 'Create' }).click();
  await d.waitFor({ state: 'detached' });

  const made = (await service.from('conversations').select('id, kind, title, face').eq('title', 'Launch plan')).data;
  assert.equal(made.length, 1);
  assert.equal(made[0].kind, 'group');
  assert.deepEqual(made[0].face, { kind: 'icon', icon: 'rocket', tone: 'success' });
  const members = (await service.from('conversation_members').select('member_id, answer_order').eq('conversation_id', made[0].id).eq('member_kind', 'agent').order('answer_order')).data;
  assert.deepEqual(members, [{ member_id: ids.bruno, answer_order: 1 }, { member_id: ids.ada, answer_order: 2 }]);
  await page.locator(`section[data-thread="${made[0].id}"]`).waitFor();
  assert.equal(await row(page, made[0].id).getAttribute('aria-current'), 'true');
  assert.deepEqual(errors, []);
  await context.close();
});

test('an archived direct thread is restored and shown, never a second one made', async () => {
  const owner = await h.userClient('owner@vell.test');
  assert.equal((await owner.rpc('archive_conversation', { p_conversation_id: ids.adaDirect })).error, null);
  const { context, page, writes } = await open('owner@vell.test');
  await row(page, ids.sales).waitFor();
  assert.equal(await row(page, ids.adaDirect).count(), 0);
  await page.getByRole('button', { name: 'New thread' }).first().click();
  const d = dialog(page, 'New thread');
  await pick(d, 'Ada').click();
  await d.getByRole('button', { name: 'Create' }).click();
  await page.locator(`section[data-thread="${ids.adaDirect}"]`).waitFor();
  await row(page, ids.adaDirect).waitFor();
  assert.deepEqual(writes.filter((w) => w.path === '/rest/v1/conversations'), []);
  assert.equal((await service.from('conversations').select('archived_at').eq('id', ids.adaDirect).single()).data.archived_at, null);
  const direct = (await service.from('conversation_members').select('conversation_id, conversations!inner(kind)').eq('member_id', ids.ada).eq('conversations.kind', 'direct')).data;
  assert.equal(direct.length, 1);
  await context.close();
});

test('a direct thread\'s title typed in its members dialog is saved and shown', async () => {
  const { context, page, writes } = await open('owner@vell.test');
  await row(page, ids.adaDirect).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Members' }).click();
  const d = dialog(page, 'Members');
  const title = d.getByLabel('Name of the group');
  assert.equal(await title.inputValue(), 'Ada');
  assert.equal(await d.getByRole('region', { name: 'Face' }).count(), 0);
  await title.fill('Ada, the books');
  await d.getByRole('button', { name: 'Save' }).click();
  await d.waitFor({ state: 'detached' });
  const patch = writes.find((w) => w.method === 'PATCH' && w.path === '/rest/v1/conversations');
  assert.deepEqual(patch?.body, { title: 'Ada, the books' });
  await row(page, ids.adaDirect).getByText('Ada, the books').waitFor();
  await service.from('conversations').update({ title: 'Ada' }).eq('id', ids.adaDirect);
  await context.close();
});

test('the Groups tab: a save without changes sends no patch but saves the members; Rename opens on the title', async () => {
  const { context, page, writes } = await open('owner@vell.test', { path: '/settings/groups' });
  const tab = page.getByTestId('groups-tab');
  const salesRow = tab.locator(`li[data-thread="${ids.sales}"]`);
  await salesRow.waitFor();
  assert.match(await salesRow.locator('p').nth(1).innerText(), /^Ada, Bruno · You, /);
  await h.screenshot(page, 'groups-tab');
  await salesRow.getByRole('button', { name: 'Members' }).click();
  const d = dialog(page, 'Group settings');
  await d.getByLabel('Name of the group').waitFor();
  assert.equal(await d.getByLabel('Purpose').count(), 1);
  await d.getByRole('region', { name: 'Face' }).waitFor();
  await h.screenshot(page, 'thread-dialog-group-settings');
  writes.length = 0;
  await d.getByRole('button', { name: 'Save' }).click();
  await d.waitFor({ state: 'detached' });
  assert.deepEqual(writes.filter((w) => w.path === '/rest/v1/conversations'), [], 'no patch');
  const memberWrites = writes.filter((w) => w.path === '/rest/v1/conversation_members').map((w) => w.method);
  assert.deepEqual(memberWrites, ['DELETE', 'POST', 'POST']);
  const order = (await service.from('conversation_members').select('member_id, answer_order').eq('conversation_id', ids.sales).eq('member_kind', 'agent').order('answer_order')).data;
  assert.deepEqual(order, [{ member_id: ids.ada, answer_order: 1 }, { member_id: ids.bruno, answer_order: 2 }]);

  // The common-thread switch on Projects (Bruno alone): the other active agents join after him.
  await tab.locator(`li[data-thread="${ids.projects}"]`).getByRole('button', { name: 'Members' }).click();
  await d.getByRole('switch', { name: "The family's thread" }).click();
  assert.equal(await pick(d, 'Bruno').getAttribute('aria-label'), 'Bruno (1)');
  assert.equal(await pick(d, 'Ada').getAttribute('aria-label'), 'Ada (2)');
  await d.getByRole('button', { name: 'Cancel' }).click();
  await d.waitFor({ state: 'detached' });

  // "New group" from the tab.
  await tab.getByRole('button', { name: 'New group' }).click();
  const n = dialog(page, 'New group');
  await n.getByLabel('Name of the group').waitFor();
  await page.keyboard.press('Escape');
  await n.waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'New group', 'focus back on the opener');
  await context.close();

  const shell = await open('owner@vell.test');
  await row(shell.page, ids.projects).click({ button: 'right' });
  await shell.page.getByRole('menuitem', { name: 'Rename' }).click();
  const r = dialog(shell.page, 'Group settings');
  await r.waitFor();
  assert.equal(await shell.page.evaluate(() => document.activeElement?.value), 'Projects');
  await shell.context.close();
});

test('the delete dialog shows the counts ("…" when unread) and deletes; Restore brings an archived thread back', async () => {
  const owner = await h.userClient('owner@vell.test');
  const scratch = (await owner.from('conversations').insert({ family_id: ids.space, kind: 'group', title: 'Scratch', created_by: ids.owner }).select('id').single()).data.id;
  await owner.from('conversation_members').insert([{ conversation_id: scratch, member_kind: 'human', member_id: ids.owner }, { conversation_id: scratch, member_kind: 'agent', member_id: ids.ada, answer_order: 1 }]);
  await owner.from('messages').insert([1, 2, 3].map((n) => ({ conversation_id: scratch, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: `note ${n}` })));

  const { context, page } = await open('owner@vell.test', { path: '/settings/groups' });
  const tab = page.getByTestId('groups-tab');
  const scratchRow = tab.locator(`li[data-thread="${scratch}"]`);
  await h.fault(page, '/rest/v1/rpc/conversation_footprint', { status: 500, body: { code: 'XX000', message: 'no' } });
  await scratchRow.getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('alertdialog');
  await confirm.getByText('Delete « Scratch » for good? Its … messages and … attachments go with it.').waitFor();
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await page.unrouteAll();
  await scratchRow.getByRole('button', { name: 'Delete' }).click();
  await confirm.getByText('Delete « Scratch » for good? Its 3 messages and 0 attachments go with it.').waitFor();
  assert.equal(await confirm.getByRole('button', { name: 'Archive instead' }).count(), 1);
  await h.screenshot(page, 'thread-delete-dialog');
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await confirm.waitFor({ state: 'detached' });
  await scratchRow.waitFor({ state: 'detached' });
  assert.deepEqual((await service.from('conversations').select('id').eq('id', scratch)).data, []);

  // Archived: listed with Restore; restoring puts it back among the groups.
  assert.equal((await owner.rpc('archive_conversation', { p_conversation_id: ids.projects })).error, null);
  await page.reload();
  const archived = tab.getByRole('list', { name: 'Archived' });
  const projects = archived.locator(`li[data-thread="${ids.projects}"]`);
  await projects.waitFor();
  await h.screenshot(page, 'groups-tab-archived');
  await projects.getByRole('button', { name: 'Restore' }).click();
  await tab.locator(`li[data-thread="${ids.projects}"]`).filter({ has: page.getByRole('button', { name: 'Members' }) }).waitFor();
  await tab.getByText('No archived thread.').waitFor();
  assert.equal((await service.from('conversations').select('archived_at').eq('id', ids.projects).single()).data.archived_at, null);
  await context.close();
});

test('a member who is not the owner reads a group\'s settings without any way to edit them', async () => {
  const { context, page, errors } = await open('member@vell.test', { colorScheme: 'dark' });
  await row(page, ids.sales).click();
  await page.getByRole('button', { name: 'Group settings' }).click();
  const d = dialog(page, 'Group settings');
  await d.getByText('No purpose yet.').waitFor();
  assert.equal(await d.getByRole('button', { name: 'Edit' }).count(), 0);
  assert.equal(await d.getByRole('checkbox').count(), 0);
  assert.equal(await d.getByRole('textbox').count(), 0);
  await h.screenshot(page, 'thread-dialog-read-member-night');
  await d.getByRole('button', { name: 'Close' }).click();
  await d.waitFor({ state: 'detached' });
  await row(page, ids.sales).click({ button: 'right' });
  const items = await page.getByRole('menu').getByRole('menuitem').allInnerTexts();
  for (const ownerOnly of ['Rename', 'Members', 'Delete thread']) assert.ok(!items.includes(ownerOnly), ownerOnly);
  assert.deepEqual(errors, []);
  await context.close();
});
