// The thread view on the real page in Chromium against the local back end: day lines, the
// message menu, archive with undo, the delete and forward dialogs, the hand-over question,
// what is not offered offline, and the name prompt.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { startPageHarness } from './lib/page.mjs';
import { bubble, insert, openThread, serviceClient } from './lib/thread-rows.mjs';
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

async function openAs(address, threadId, options = {}) {
  const context = await h.newProfile(options);
  await h.signedIn(context, address);
  const page = await context.newPage();
  await openThread(page, h, threadId);
  return { context, page };
}

const menuItems = (page) => page.getByRole('menu').locator('[role="menuitem"],[role="menuitemcheckbox"]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label') ?? e.textContent.trim()));

describe('the message list', () => {
  test('day lines read "Yesterday" and "Today"', async () => {
    const day = 24 * 60 * 60 * 1000;
    const [yesterday, today] = await insert(db, 'messages', [
      { conversation_id: ids.adaDirect, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'Written yesterday', created_at: new Date(Date.now() - day).toISOString() },
      { conversation_id: ids.adaDirect, sender_kind: 'agent', sender_id: ids.ada, kind: 'text', body: 'Answered today', created_at: new Date().toISOString() },
    ]);
    const { page, context } = await openAs('owner@vell.test', ids.adaDirect, { viewport: { width: 1100, height: 760 } });
    await bubble(page, today.id).waitFor();
    const lines = await page.getByRole('separator').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
    assert.deepEqual(lines.slice(-2), ['Yesterday', 'Today']);
    assert.ok(await bubble(page, yesterday.id).isVisible());
    await h.screenshot(page, 'thread-day-lines');
    await context.close();
  });

  test('the menu lists its entries in order, and reacting adds "Remove reaction"', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 } });
    const hello = bubble(page, ids.adaHello);
    await hello.waitFor();
    await hello.getByRole('article').click({ button: 'right', position: { x: 20, y: 10 } });
    assert.deepEqual(await menuItems(page), ['👍', '👎', '❤️', 'Reply', 'Forward to…', 'Move to…', 'Copy', 'Read in the Studio', 'Full screen', 'Add to Favourites', 'Archive', 'Delete…']);
    await h.screenshot(page, 'thread-menu-open');
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    await hello.getByRole('article').dblclick();
    await page.getByRole('menuitemcheckbox', { name: '❤️' }).click();
    await hello.getByTestId('reactions').getByText('❤️').waitFor();
    await hello.getByTestId('reactions').click();
    assert.equal((await menuItems(page))[3], 'Remove reaction');
    await page.mouse.click(5, 700);
    await page.getByRole('menu').waitFor({ state: 'detached' });
    // By keyboard: the menu key opens it on the focused message, arrows move, Escape gives focus back.
    await hello.getByRole('article').focus();
    await page.keyboard.press('Shift+F10');
    await page.getByRole('menu').waitFor();
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '👎');
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.closest('[data-message-id]')?.getAttribute('data-message-id')), ids.adaHello);
    await context.close();
  });

  test('night colours, and a narrow window', async () => {
    const night = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 }, colorScheme: 'dark' });
    await bubble(night.page, ids.adaHello).waitFor();
    await h.screenshot(night.page, 'thread-night');
    await night.context.close();
    const narrow = await openAs('owner@vell.test', ids.projects, { viewport: { width: 420, height: 760 } });
    await narrow.page.getByText('Projects kick-off with spaces in it').waitFor();
    await h.screenshot(narrow.page, 'thread-narrow');
    await narrow.context.close();
  });

  test('offline, Move, Archive and Delete are not offered', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home);
    await bubble(page, ids.adaHello).waitFor();
    await context.setOffline(true);
    await bubble(page, ids.adaHello).getByRole('article').click({ button: 'right' });
    const items = await menuItems(page);
    for (const gone of ['Move to…', 'Archive', 'Delete…']) assert.ok(!items.includes(gone), `${gone} is offered offline`);
    assert.ok(items.includes('Forward to…'));
    assert.equal(await page.getByRole('textbox', { name: 'Write a message…' }).isDisabled(), true);
    await context.close();
  });
});

describe('archive, delete, forward', () => {
  test('archiving waits five seconds for an undo before it is written', async () => {
    const [first, second] = await insert(db, 'messages', [
      { conversation_id: ids.adaDirect, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'Archive me, then undo' },
      { conversation_id: ids.adaDirect, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'Archive me for good' },
    ]);
    const { page, context } = await openAs('owner@vell.test', ids.adaDirect);
    const patches = [];
    page.on('request', (r) => r.method() === 'PATCH' && r.url().includes('/rest/v1/messages') && patches.push(r.url()));
    await bubble(page, first.id).getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Archive' }).click();
    await page.getByText('Message archived.').waitFor();
    assert.equal(await bubble(page, first.id).count(), 0);
    await sleep(1000);
    await page.getByRole('button', { name: 'Undo' }).click();
    await bubble(page, first.id).waitFor();
    await sleep(5000);
    assert.deepEqual(patches, []);

    await bubble(page, second.id).getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Archive' }).click();
    const written = await page.waitForResponse((r) => r.request().method() === 'PATCH' && r.url().includes(`id=eq.${second.id}`), { timeout: 7000 });
    assert.ok(written.ok(), `the archive is written (${written.status()})`);
    const { data } = await db.from('messages').select('archived_at').eq('id', second.id).single();
    assert.ok(data.archived_at);
    await context.close();
  });

  test('the delete confirmation says what goes', async () => {
    const [row] = await insert(db, 'messages', [{ conversation_id: ids.adaDirect, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'Delete me' }]);
    const { page, context } = await openAs('owner@vell.test', ids.adaDirect);
    await bubble(page, row.id).getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete…' }).click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('Delete this message for good? Its reactions and tags go with it; the agents no longer see it.').waitFor();
    assert.deepEqual(await dialog.getByRole('button').allTextContents(), ['Archive instead', 'Cancel', 'Delete']);
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await bubble(page, row.id).waitFor({ state: 'detached' });
    const { data } = await db.from('messages').select('id').eq('id', row.id);
    assert.deepEqual(data, []);
    await context.close();
  });

  test('the forward dialog lists agents, people and groups, and asks for a choice', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 } });
    await bubble(page, ids.adaHello).getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Forward to…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Forward to…' });
    // Opened this soon after the start, the dialog's code may still be on its way.
    await dialog.waitFor();
    assert.deepEqual(await dialog.getByRole('heading', { level: 3 }).allTextContents(), ['Agents', 'People', 'Groups']);
    await dialog.getByPlaceholder('A word to go with it (optional)').waitFor();
    await dialog.getByRole('button', { name: 'Forward' }).click();
    await dialog.getByText('Pick an agent, a person or a group.').waitFor();
    await h.screenshot(page, 'thread-forward-dialog');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });

    await bubble(page, ids.adaHello).getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Move to…' }).click();
    const move = page.getByRole('dialog', { name: 'Move to…' });
    assert.deepEqual(await move.getByRole('heading', { level: 3 }).allTextContents(), ['Groups']);
    assert.equal(await move.getByPlaceholder('A word to go with it (optional)').count(), 0);
    await page.keyboard.press('Escape');
    await context.close();
  });

  test('in a group, mentioning an agent outside it asks first; Cancel sends nothing and keeps the text', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.projects);
    const posts = [];
    page.on('request', (r) => r.method() === 'POST' && r.url().includes('/rest/v1/messages') && posts.push(r.url()));
    const field = page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('@ada can you check the plan?');
    await field.press('Enter');
    const line = page.getByRole('group', { name: 'Not in this group: Ada' });
    await line.waitFor();
    assert.deepEqual(await line.getByRole('button').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label') ?? e.textContent)),
      ['Invite Ada to the group', 'Forward to the thread of Ada', 'Cancel']);
    await line.getByRole('button', { name: 'Cancel' }).click();
    await line.waitFor({ state: 'detached' });
    assert.equal(await field.inputValue(), '@ada can you check the plan?');
    assert.deepEqual(posts, []);

    await field.press('Enter');
    await line.getByRole('button', { name: 'Forward to the thread of Ada' }).click();
    await page.getByText('@ada can you check the plan?').first().waitFor({ timeout: 10_000 });
    await page.getByText('Forwarded to Ada').waitFor({ timeout: 10_000 });
    const { data } = await db.from('messages').select('conversation_id,handed_to,body').ilike('body', '%can you check the plan%');
    const original = data.find((m) => m.conversation_id === ids.projects);
    assert.deepEqual(original.handed_to, [ids.ada]);
    const copy = data.find((m) => m.conversation_id === ids.adaDirect);
    assert.equal(copy?.body, '**Olivia Owner** · Projects\n\n> @ada can you check the plan?');
    await context.close();
  });
});

describe('the name prompt', () => {
  test('a person without a first name is asked once, and cannot dismiss it', async () => {
    await db.from('accounts').update({ first_name: null, last_name: null }).eq('id', ids.member);
    // The prompt may come before any row can be clicked: the thread is opened by its address.
    const context = await h.newProfile();
    await h.signedIn(context, 'member@vell.test');
    const page = await context.newPage();
    await page.goto(`${h.site}?thread=${ids.home}`);
    const dialog = page.getByRole('dialog', { name: 'What is your name?' });
    await dialog.waitFor({ timeout: 10_000 });
    await dialog.getByText('The people and agents of your groups will call you by it.').waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Save' }).isDisabled(), true);
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.ok(await dialog.isVisible());
    await dialog.getByLabel('First name').fill('  Mia ');
    await dialog.getByLabel('Surname').fill('Member');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached', timeout: 10_000 });
    const { data } = await db.from('accounts').select('first_name,last_name').eq('id', ids.member).single();
    assert.deepEqual(data, { first_name: 'Mia', last_name: 'Member' });
    await context.close();
  });
});

describe('the common thread, empty', () => {
  test('greets with who answers here and how to call them', async () => {
    await db.from('messages').delete().eq('conversation_id', ids.home);
    await db.from('conversations').update({ last_message_at: null }).eq('id', ids.home);
    const { page, context } = await openAs('owner@vell.test', ids.home, { viewport: { width: 1100, height: 760 } });
    await page.getByRole('heading', { name: 'Welcome to Maison Test' }).waitFor();
    for (const line of ['Ada and Bruno answer here.', 'One agent answers: the one whose work it is.',
      '@ and a first name call an agent in particular.', '@all asks everyone, each in turn.']) {
      await page.getByText(line, { exact: true }).waitFor();
    }
    assert.equal(await page.getByRole('button', { name: 'Add an agent' }).count(), 0, 'the space has agents');
    await h.screenshot(page, 'thread-welcome');
    await context.close();
  });
});
