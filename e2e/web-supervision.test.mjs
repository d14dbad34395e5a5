// Supervision in headless Chromium against a local back end of its own: the live feed, its
// filters, a person's held answers, the week's figures and a failed read.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

describe('supervision', () => {
  let h;
  let origin;
  let service;

  before(async () => {
    h = await startPageHarness();
    origin = new URL(h.site).origin;
    service = h.serviceClient();
  });
  after(() => h?.stop());

  async function supervisionAs(address, { viewport = { width: 1200, height: 900 }, colorScheme = 'light' } = {}) {
    const context = await h.newProfile({ viewport, colorScheme });
    await h.signedIn(context, address);
    const page = await context.newPage();
    // Each join of the live channel is answered once; a test waits for the join its insert needs.
    let joins = 0;
    page.on('websocket', (socket) => socket.on('framereceived', ({ payload }) => {
      const text = String(payload);
      if (text.includes('realtime:supervision') && text.includes('phx_reply')) joins++;
    }));
    const joined = async (count) => {
      for (let i = 0; i < 100 && joins < count; i++) await page.waitForTimeout(100);
      assert.ok(joins >= count, `live channel joined ${count} times`);
    };
    await page.goto(`${origin}/settings/supervision`);
    await page.getByTestId('settings-screen').waitFor();
    await page.getByTestId('supervision-feed').waitFor();
    return { context, page, joined };
  }
  const feedTexts = (page) => page.locator('[data-testid="supervision-feed"] li').allTextContents();
  const say = async (threadId, body) => {
    const { data, error } = await service.from('messages').insert({ conversation_id: threadId, sender_kind: 'visitor', kind: 'text', body }).select('id').single();
    assert.equal(error, null);
    return data.id;
  };
  const chooseIn = async (page, label, option) => {
    await page.getByRole('button', { name: label, exact: true }).click();
    await page.getByRole('option', { name: option, exact: true }).click();
  };

  test('a new message goes live to the top; with a filter, inserts outside it are ignored', async () => {
    await h.seed();
    const { context, page, joined } = await supervisionAs('owner@vell.test');
    await joined(1);
    await h.screenshot(page, 'supervision');
    await say(ids.sales, 'Live in Sales');
    await page.locator('[data-testid="supervision-feed"] li').first().getByText('Live in Sales').waitFor();

    await chooseIn(page, 'Conversations', 'Website visitors');
    await joined(2);
    await say(ids.sales, 'Outside the filter');
    await say(ids.website, 'From the website');
    await page.locator('[data-testid="supervision-feed"] li').first().getByText('From the website').waitFor();
    const texts = await feedTexts(page);
    assert.ok(texts.every((line) => !line.includes('Outside the filter')), 'an insert outside the filter stays out');
    assert.ok(texts.every((line) => line.includes('Website · Website')), 'every entry is labelled with the website text and its title');
    await context.close();
  });

  test('a person chosen shows their held answers; the week card shows what the back end computed', async () => {
    await h.seed();
    const owner = await h.userClient('owner@vell.test');
    const { data: week, error } = await owner.rpc('space_week', { p_family_id: ids.space });
    assert.equal(error, null);
    const { data: people } = await owner.rpc('family_people', { p_family_id: ids.space });
    const { context, page } = await supervisionAs('owner@vell.test');
    const card = page.getByTestId('supervision-week');
    await card.waitFor();
    await h.screenshot(page, 'supervision-week');
    const byPerson = new Map();
    for (const row of week) {
      const sum = byPerson.get(row.account_id) ?? { said: 0, answered: 0, held: 0 };
      sum.said += row.said; sum.answered += row.answered; sum.held += row.held;
      byPerson.set(row.account_id, sum);
    }
    assert.ok(byPerson.size > 0, 'the seed gives the week figures');
    const lines = await card.locator('button').allTextContents();
    for (const [accountId, sum] of byPerson) {
      const person = people.find((p) => p.account_id === accountId);
      const name = [person.first_name, person.last_name].filter(Boolean).join(' ');
      const line = lines.find((text) => text.startsWith(name));
      assert.ok(line, name);
      assert.ok(line.includes(`messages from the agents: ${sum.said} · answered: ${sum.answered}`), line);
      assert.equal(line.includes(`held for your 👍: ${sum.held}`), sum.held > 0, line);
    }
    const heldId = [...byPerson].find(([, sum]) => sum.held > 0)?.[0];
    assert.ok(heldId, 'the seed holds a reply draft');
    const heldPerson = people.find((p) => p.account_id === heldId);
    await card.locator('button').filter({ hasText: heldPerson.first_name }).click();
    await page.getByTestId('held-count').filter({ hasText: /^Answers held for your 👍: [1-9]/ }).waitFor();
    const held = page.locator('[data-testid="supervision-feed"] li').filter({ hasText: 'Held for your 👍' });
    await held.first().waitFor();
    assert.equal(await held.first().getByText('Proposed:').count(), 0);
    await context.close();
  });

  test('a failed read says so and keeps the entries shown', async () => {
    await h.seed();
    const { context, page } = await supervisionAs('owner@vell.test');
    const before = await feedTexts(page);
    assert.ok(before.length > 0);
    await h.fault(page, '/rest/v1/messages', { status: 503 });
    await chooseIn(page, 'Conversations', 'Internal');
    await page.getByRole('alert').filter({ hasText: 'The messages could not be read. What shows is from before.' }).waitFor();
    assert.deepEqual(await feedTexts(page), before);
    assert.equal(await page.getByText('No message yet.', { exact: false }).count(), 0);
    await context.close();
  });

  test('an entry opens its thread and leaves the settings', async () => {
    await h.seed();
    const { context, page } = await supervisionAs('owner@vell.test');
    await page.locator('[data-testid="supervision-feed"] li button').first().click();
    await page.getByTestId('settings-screen').waitFor({ state: 'detached' });
    await context.close();
  });

  test('the feed and the week at night', async () => {
    await h.seed();
    const { context, page } = await supervisionAs('owner@vell.test', { colorScheme: 'dark' });
    await page.getByTestId('supervision-week').waitFor();
    await h.screenshot(page, 'supervision-week-night');
    await context.close();
  });
});
