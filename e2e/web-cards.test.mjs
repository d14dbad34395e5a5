// Agents' cards on the real page in Chromium against the local back end: every seeded variant
// with its texts, the access buttons and what they send, a 👍 answered by the back end, and a
// card put aside "In an hour" coming back as "Back {when}".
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
  const context = await h.newProfile({ viewport: { width: 1100, height: 900 }, ...options });
  await h.signedIn(context, address);
  const page = await context.newPage();
  await openThread(page, h, threadId);
  return { context, page };
}

// Bubbles away from the screen skip their layout (and so their innerText): the bubble is laid out first.
const texts = (locator) => locator.evaluate((el) => {
  const message = el.closest('[data-message-id]');
  if (message) message.style.contentVisibility = 'visible';
  return el.innerText.split('\n').map((l) => l.trim()).filter(Boolean);
});

describe('every seeded card', () => {
  test('is drawn with its texts', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.sales);
    await bubble(page, ids.segmentNote).waitFor();

    const goAhead = bubble(page, ids.proposal).locator('[data-card]');
    assert.deepEqual(await texts(goAhead), ['Prepare the quote for Jane Doe', 'Prepare a quote of 12 office chairs in Tamo', '👍 to go ahead, 👎 to stop', 'Later']);
    await goAhead.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-proposal');

    const watch = bubble(page, ids.watchCard).locator('[data-card="watch"]');
    const watchLines = await texts(watch);
    assert.equal(watchLines[0], 'Follow the quote');
    assert.match(watchLines[1], /^⏰ .+ · every day$/);
    assert.equal(watchLines[2], '👍 to set this watch');
    await watch.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-watch');

    const connector = bubble(page, ids.connectorCard).locator('[data-card="access"]');
    assert.deepEqual(await texts(connector), ['Read Tamo', 'Tamo · use', 'Allow once', 'Always allow', 'Deny']);
    await connector.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-access');
    await page.emulateMedia({ colorScheme: 'dark' });
    await h.screenshot(page, 'card-access-night');
    await page.emulateMedia({ colorScheme: 'light' });

    const pageCard = bubble(page, ids.pageCard).locator('[data-card="plain"]');
    assert.deepEqual(await texts(pageCard), ["Acme's website", 'example.com · Open in browser',
      'Opens by itself on the computer where Vell is in front · 👍 once you are signed in', '👍 to go ahead, 👎 to stop', 'Later']);
    assert.equal(await pageCard.getByRole('link').getAttribute('href'), 'https://example.com/acme');
    assert.equal(await pageCard.getByRole('link').getAttribute('rel'), 'noopener noreferrer');
    await pageCard.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-page');

    const draft = bubble(page, ids.heldDraft);
    await draft.getByText('Draft for Mia Member').waitFor();
    await draft.getByText('Only you see it. 👍 sends it to Mia Member.').waitFor();
    await draft.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-reply-draft');

    const artifact = bubble(page, ids.artifactCard);
    await artifact.getByText('Chair configurator demo').waitFor();
    await artifact.getByText('Send the demo to Jane Doe').waitFor();
    await artifact.locator('[data-card="artifact"]').getByText('A first cut for Acme').waitFor();
    // The demo is on no preview host of the space: its preview opens it in the browser.
    assert.equal(await artifact.locator('[data-card="artifact"] > button').getAttribute('aria-label'), 'Chair configurator demo — Open in browser');
    await artifact.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-artifact');

    await page.goto(h.site);
    await page.getByRole('navigation', { name: 'Groups' }).locator(`button[data-row="${ids.home}"]`).click();
    await bubble(page, ids.deck).waitFor();
    assert.deepEqual(await texts(bubble(page, ids.decemberProposal).locator('[data-card]')), ['Send the December invoices', 'confirmed']);
    assert.deepEqual(await texts(bubble(page, ids.accessCard).locator('[data-card="access"]')), ['Messages tagged invoices · read', 'Allow once', 'Always allow', 'Deny']);
    const weekly = await texts(bubble(page, ids.weeklyWatch).locator('[data-card="watch"]'));
    assert.match(weekly[0], /^⏰ .+ · every weekly$/);
    assert.equal(weekly[1], 'watch set');
    assert.deepEqual((await texts(bubble(page, ids.weekPlan).locator('[data-card]'))).slice(0, 2), ['example.com · Open in browser', 'Opens by itself on the computer where Vell is in front · 👍 once you are signed in']);
    await context.close();
  });

  test('a plain http page, an http artifact and an access card without a target are plain cards', async () => {
    const rows = await insert(db, 'messages', [
      { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.ada, kind: 'card', body: 'Plain page', card: { title: 'Old site', page: 'http://example.com/old' } },
      { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.ada, kind: 'card', body: 'Http artifact', card: { kind: 'artifact', title: 'Unsafe demo', url: 'http://example.com/demo' } },
      { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.ada, kind: 'card', body: 'No target', card: { title: 'Access?', grant: { kind: 'tag', mode: 'read' } } },
    ]);
    const { page, context } = await openAs('owner@vell.test', ids.sales);
    for (const row of rows) await bubble(page, row.id).locator('[data-card="plain"]').waitFor();
    assert.equal(await bubble(page, rows[0].id).getByRole('link').count(), 0);
    assert.deepEqual(await texts(bubble(page, rows[1].id).locator('[data-card]')), ['Unsafe demo', '👍 to go ahead, 👎 to stop']);
    await context.close();
  });
});

describe('answering', () => {
  test('the access buttons send their answer, and the answer shows', async () => {
    const card = (n) => ({ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.ada, kind: 'card', body: `Access ${n}`, card: { grant: { kind: 'tag', target: ids.bank, mode: 'write', label: 'bank' } } });
    const rows = await insert(db, 'messages', [card(1), card(2), card(3)]);
    const { page, context } = await openAs('owner@vell.test', ids.sales);
    const sent = [];
    page.on('request', (r) => r.url().includes('/rpc/answer_access_request') && sent.push(r.postDataJSON()));
    const answers = [['Allow once', 'Allowed once'], ['Always allow', 'Always allowed'], ['Deny', 'Denied']];
    for (const [i, [button, shown]] of answers.entries()) {
      const box = bubble(page, rows[i].id).locator('[data-card="access"]');
      await box.getByText('Messages tagged bank · read and write').waitFor();
      await box.getByRole('button', { name: button, exact: true }).click();
      await box.getByText(new RegExp(`^${shown}`)).waitFor();
    }
    assert.deepEqual(sent, [
      { p_message_id: rows[0].id, p_allow: true, p_scope: 'once' },
      { p_message_id: rows[1].id, p_allow: true, p_scope: 'always' },
      { p_message_id: rows[2].id, p_allow: false, p_scope: 'always' },
    ]);
    await context.close();
  });

  test('👍 on a proposal is answered by the back end', async () => {
    const [row] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'card', body: 'Shall I book the room?', card: { title: 'Book the room' } }]);
    const { page, context } = await openAs('owner@vell.test', ids.sales);
    const box = bubble(page, row.id);
    await box.getByText('👍 to go ahead, 👎 to stop').waitFor();
    await box.getByRole('article').hover();
    await box.getByRole('button', { name: '👍' }).click();
    await box.getByTestId('card-status').filter({ hasText: 'in progress…' }).waitFor();
    const { data } = await db.from('messages').select('dispatch_status, card').eq('id', row.id).single();
    assert.equal(data.dispatch_status, 'pending');
    assert.equal(data.card.answer, 'confirmed');
    assert.equal(await box.getByRole('button', { name: 'Later' }).count(), 0);
    await context.close();
  });
});

describe('reminders', () => {
  test('"In an hour" at 17:30 puts the card aside until 18:30 and it reads "Back 18:30"', async () => {
    const [row] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'card', body: 'Shall I order the chairs?', card: { title: 'Order the chairs' } }]);
    const context = await h.newProfile({ viewport: { width: 1100, height: 900 }, timezoneId: 'UTC', locale: 'en-GB' });
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    const today = new Date();
    const at1730 = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate(), 17, 30, 0));
    await page.clock.setFixedTime(at1730);
    await openThread(page, h, ids.sales);
    const box = bubble(page, row.id);
    await box.getByRole('button', { name: 'Later' }).click();
    const dialog = page.getByRole('dialog', { name: 'Bring this card back' });
    await dialog.getByText('Order the chairs').waitFor();
    const choices = await dialog.locator('button[data-choice]').evaluateAll((els) => els.map((e) => e.innerText.replace(/\s+/g, ' ').trim()));
    assert.equal(choices[0], 'In an hour 18:30');
    assert.deepEqual(choices.slice(1).map((c) => c.split(' ').slice(0, c.startsWith('In') ? 3 : 1).join(' ')), ['Tomorrow', 'In 3 days', 'In a week', 'In two weeks', 'In a month']);
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-choice')), 'remindInAnHour');
    // The choices are one list for the arrows, round from the first to the last and back.
    const focusedChoice = () => page.evaluate(() => document.activeElement?.getAttribute('data-choice'));
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedChoice(), 'remindTomorrow');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focusedChoice(), 'remindInAMonth');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedChoice(), 'remindInAnHour');
    assert.equal(await dialog.getByRole('button', { name: 'Set' }).isDisabled(), true);
    await h.screenshot(page, 'card-remind-dialog');
    await page.emulateMedia({ colorScheme: 'dark' });
    await h.screenshot(page, 'card-remind-dialog-night');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), 'Later');

    await box.getByRole('button', { name: 'Later' }).click();
    const posted = page.waitForRequest((r) => r.method() === 'POST' && r.url().includes('/rest/v1/agent_watches'));
    await dialog.getByRole('button', { name: /^In an hour/ }).click();
    const body = (await posted).postDataJSON();
    assert.equal(body.what, 'The card « Order the chairs », put aside until now: bring it back to me — where it stands, what is left to decide.');
    assert.equal(new Date(body.next_at).toISOString(), new Date(at1730.getTime() + 60 * 60 * 1000).toISOString());
    assert.equal(body.card_message_id, row.id);
    await dialog.waitFor({ state: 'detached' });
    await box.getByTestId('card-back').filter({ hasText: 'Back 18:30' }).waitFor();
    await box.scrollIntoViewIfNeeded();
    await h.screenshot(page, 'card-remind-back');
    await context.close();
  });

  test('members are not offered "Later"', async () => {
    const { page, context } = await openAs('member@vell.test', ids.sales);
    await bubble(page, ids.proposal).getByText('👍 to go ahead, 👎 to stop').waitFor();
    assert.equal(await bubble(page, ids.proposal).getByRole('button', { name: 'Later' }).count(), 0);
    await context.close();
  });
});
