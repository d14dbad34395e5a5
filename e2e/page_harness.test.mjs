// The page harness itself, in Chromium: a page signs in with the code from the outbox, reads a
// seeded thread and shows a message that another person writes while it watches.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, serveFolder, startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

let h;
let fixtures;
before(async () => {
  h = await startPageHarness({ buildPage: false });
  await h.seed();
  fixtures = await serveFolder(join(root, 'e2e/fixtures'),
    { '/supabase.js': join(root, 'backend/node_modules/@supabase/supabase-js/dist/umd/supabase.js') });
});
after(async () => { fixtures?.close(); await h?.stop(); });

const pageUrl = () => `http://127.0.0.1:${fixtures.address().port}/thread.html?` +
  new URLSearchParams({ url: h.backendUrl, key: h.keys.anon, thread: ids.home });

async function signIn(page, address) {
  await page.goto(pageUrl());
  await page.locator('#email').fill(address);
  await page.getByRole('button', { name: 'Get a code' }).click();
  await page.getByText('Code sent.').waitFor();
  await page.locator('#code').fill(await h.codeFor(address));
  await page.getByRole('button', { name: 'Sign in' }).click();
}

test('sign in from the outbox, read a seeded thread, receive a message live', async () => {
  const context = await h.newProfile();
  const page = await context.newPage();
  await signIn(page, 'member@vell.test');
  await page.getByRole('status').getByText('Live').waitFor();
  await page.getByText('Welcome to the family thread #invoices').waitFor();
  const owner = await h.userClient('owner@vell.test');
  const { error } = await owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body: 'Written while you watch' });
  assert.equal(error, null);
  await page.getByText('Written while you watch').waitFor({ timeout: 5000 });
  await context.close();
});

test('the test agent answers a message, and the answer shows live', async () => {
  const agent = await h.fakeAgent([{ activity: 'Reading', delay_ms: 100, reply: 'Noted: {body}' }]);
  const context = await h.newProfile();
  const page = await context.newPage();
  await signIn(page, 'member@vell.test');
  await page.getByRole('status').getByText('Live').waitFor();
  const member = await h.userClient('member@vell.test');
  const { error } = await member.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
    sender_id: ids.member, kind: 'text', body: 'Who keeps the invoices?' });
  assert.equal(error, null);
  await page.getByText('Noted: Who keeps the invoices?').first().waitFor({ timeout: 10000 });
  await agent.stop();
  await context.close();
});

test('a fault on one route reaches the page as that route\'s failure', async () => {
  const context = await h.newProfile();
  const page = await context.newPage();
  await h.fault(page, '/rest/v1/messages', { status: 503, body: { code: 'PGRST000', message: 'injected' } });
  await signIn(page, 'owner@vell.test');
  await page.getByRole('status').getByText('read failed: injected').waitFor();
  await context.close();
});
