// A thread's data on the real page in Chromium against the local back end, as seeded people:
// messages arrive only through the channel, moves and forwards land where they should, runner
// jobs written by the test agent show who is working, and failures keep what is shown.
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

async function openAs(address, threadId, { hold } = {}) {
  const context = await h.newProfile();
  await h.signedIn(context, address);
  const page = await context.newPage();
  let held = null;
  if (hold) {
    // Server frames of the realtime socket wait here until released: nothing reaches the page
    // but what the channel delivers.
    held = { frames: [], open: false, server: null };
    await page.routeWebSocket(/\/realtime\/v1\/websocket/, (ws) => {
      const server = ws.connectToServer();
      held.server = server;
      server.onMessage((frame) => {
        if (!held.open && String(frame).includes('postgres_changes')) held.frames.push(frame);
        else ws.send(frame);
      });
      held.release = () => {
        held.open = true;
        for (const frame of held.frames.splice(0)) ws.send(frame);
      };
    });
  }
  await openThread(page, h, threadId);
  return { context, page, held };
}

describe('messages of a thread', () => {
  test('a sent text shows only when the channel brings it, in both people\'s windows', async () => {
    const owner = await openAs('owner@vell.test', ids.memberDirect, { hold: true });
    const member = await openAs('member@vell.test', ids.memberDirect);
    await owner.page.getByText('Hi Olivia, a private word').waitFor();
    const field = owner.page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('Lunch at noon?');
    await field.press('Enter');
    await member.page.getByText('Lunch at noon?').waitFor({ timeout: 10_000 });
    await sleep(800);
    assert.equal(await owner.page.getByText('Lunch at noon?').count(), 0, 'no local echo before the channel');
    assert.equal(await field.inputValue(), '', 'the sent text leaves the field');
    owner.held.release();
    await owner.page.getByText('Lunch at noon?').waitFor({ timeout: 5000 });
    await owner.context.close();
    await member.context.close();
  });

  test('what is sent while the thread\'s channel is still joining shows once it has joined, with what the read brought', async () => {
    const context = await h.newProfile();
    await h.signedIn(context, 'owner@vell.test');
    const page = await context.newPage();
    // The page's join of this thread's channel waits here: its read is answered meanwhile.
    const topic = `"realtime:thread:${ids.memberDirect}"`;
    const joins = { held: [], release: null };
    await page.routeWebSocket(/\/realtime\/v1\/websocket/, (ws) => {
      const server = ws.connectToServer();
      ws.onMessage((frame) => {
        const text = String(frame);
        if (!joins.release && text.includes('"phx_join"') && text.includes(topic)) joins.held.push(frame);
        else server.send(frame);
      });
      joins.releaseNow = () => {
        joins.release = true;
        for (const frame of joins.held.splice(0)) server.send(frame);
      };
    });
    await openThread(page, h, ids.memberDirect);
    await page.getByText('Hi Olivia, a private word').waitFor();
    // The join went out with the read; it reaches the route a moment later on a busy machine.
    for (let i = 0; i < 100 && joins.held.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(joins.held.length > 0, 'the join is held');
    const [sent] = await insert(db, 'messages', [{ conversation_id: ids.memberDirect, sender_kind: 'human', sender_id: ids.member, kind: 'text', body: 'Sent before the join' }]);
    await sleep(500);
    assert.equal(await bubble(page, sent.id).count(), 0, 'no channel has brought it yet');
    joins.releaseNow();
    await bubble(page, sent.id).waitFor({ timeout: 10_000 });
    // Joined now: what comes next arrives on the channel, once.
    const [next] = await insert(db, 'messages', [{ conversation_id: ids.memberDirect, sender_kind: 'human', sender_id: ids.member, kind: 'text', body: 'Sent after the join' }]);
    await bubble(page, next.id).waitFor({ timeout: 10_000 });
    await sleep(300);
    assert.equal(await page.getByText('Sent before the join').count(), 1);
    assert.equal(await page.getByText('Sent after the join').count(), 1);
    await context.close();
  });

  test('"   " sends nothing', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.memberDirect);
    const posts = [];
    page.on('request', (r) => r.method() === 'POST' && r.url().includes('/rest/v1/messages') && posts.push(r.url()));
    const field = page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('   ');
    await field.press('Enter');
    await sleep(500);
    assert.deepEqual(posts, []);
    assert.equal(await page.getByRole('button', { name: 'Send' }).isDisabled(), true);
    await context.close();
  });

  test('files dropped on the thread are sent one message each, named by their files', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.memberDirect);
    const drop = await page.evaluateHandle(() => {
      const data = new DataTransfer();
      for (const [name, type] of [['notes.txt', 'text/plain'], ['plan.pdf', 'application/pdf'], ['photo.png', 'image/png']]) {
        data.items.add(new File([`${name} body`], name, { type }));
      }
      return data;
    });
    const view = page.getByRole('region', { name: 'Mia Member' });
    await view.dispatchEvent('dragenter', { dataTransfer: drop });
    await page.getByText('Drop to send').waitFor();
    await view.dispatchEvent('drop', { dataTransfer: drop });
    await page.getByText('plan.pdf').waitFor({ timeout: 10_000 });
    await page.getByText('photo.png').waitFor({ timeout: 10_000 });
    const { data } = await db.from('messages').select('kind,body,attachment_ids').eq('conversation_id', ids.memberDirect)
      .in('kind', ['file', 'image']).order('created_at');
    assert.deepEqual(data.map((m) => [m.kind, m.body]), [['file', 'notes.txt'], ['file', 'plan.pdf'], ['image', 'photo.png']]);
    const { data: files } = await db.from('attachments').select('object_path,bucket,mime_type').in('id', data.flatMap((m) => m.attachment_ids));
    for (const file of files) {
      assert.equal(file.bucket, 'attachments');
      assert.match(file.object_path, new RegExp(`^${ids.owner}/[0-9a-f-]{36}\\.(txt|pdf|png)$`));
    }
    await context.close();
  });

  test('a file message is named by its file name, not by its stored path', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home);
    const file = bubble(page, ids.statement);
    await file.waitFor();
    assert.match(await file.textContent(), /statement\.pdf/);
    assert.doesNotMatch(await file.textContent(), /5a000000/);
    await context.close();
  });

  test('a message moved in from another thread shows in date order, saying where it came from', async () => {
    const [earlier] = await insert(db, 'messages', [{ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner,
      kind: 'text', body: 'Moved over: the invoice list', created_at: new Date(Date.now() - 60_000).toISOString() }]);
    await insert(db, 'messages', [{ conversation_id: ids.projects, sender_kind: 'human', sender_id: ids.guest, kind: 'text',
      body: 'Newest in projects', created_at: new Date().toISOString() }]);
    const { page, context } = await openAs('owner@vell.test', ids.projects);
    await page.getByText('Newest in projects').waitFor();
    const owner = await h.userClient('owner@vell.test');
    const { error } = await owner.from('messages').update({ conversation_id: ids.projects }).eq('id', earlier.id);
    assert.equal(error, null);
    const moved = bubble(page, earlier.id);
    await moved.getByText('Moved from Family').waitFor({ timeout: 10_000 });
    const order = await page.locator('[data-message-id]').evaluateAll((els) => els.map((e) => e.getAttribute('data-message-id')));
    assert.ok(order.indexOf(earlier.id) < order.length - 1, 'it sits before the newer message');
    await context.close();
  });

  test('who is working shows from the jobs the test agent writes, and its answer arrives live', async () => {
    const agent = await h.fakeAgent([{ match: 'books', activity: 'Reading the books', delay_ms: 2500, reply: 'The books are tidy.' }]);
    const { page, context } = await openAs('owner@vell.test', ids.adaDirect);
    const field = page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('Ada, how are the books?');
    await field.press('Enter');
    await page.getByTestId('thread-subtitle').getByText('Ada is working · Reading the books').waitFor({ timeout: 10_000 });
    await page.getByRole('status', { name: 'Ada is writing…' }).waitFor();
    await h.screenshot(page, 'thread-agent-working');
    await page.getByText('The books are tidy.').waitFor({ timeout: 10_000 });
    assert.equal(await page.getByRole('status', { name: 'Ada is writing…' }).count(), 0);
    await agent.stop();
    await context.close();
  });

  test('an answer that failed says no agent could answer, with the job\'s error and Retry', async () => {
    const agent = await h.fakeAgent([{ match: 'fail', error: 'the model is out of reach' }]);
    const { page, context } = await openAs('owner@vell.test', ids.adaDirect);
    const field = page.getByRole('textbox', { name: 'Write a message…' });
    await field.fill('please fail now');
    await field.press('Enter');
    const status = page.getByTestId('dispatch-status').filter({ hasText: 'no agent could answer' });
    await status.waitFor({ timeout: 10_000 });
    await status.hover();
    await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="dispatch-status"]')].some((e) => e.title === 'the model is out of reach'));
    const retry = page.getByRole('button', { name: 'Retry' });
    await retry.waitFor();
    const called = page.waitForRequest((r) => r.url().includes('/rest/v1/rpc/retry_message'));
    await retry.click();
    await called;
    await agent.stop();
    await context.close();
  });

  test('a refused read keeps the messages shown and the cached thread', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home);
    await page.getByText('Hello, I keep the invoices.').waitFor();
    const cached = () => page.evaluate((thread) => new Promise((done) => {
      const open = indexedDB.open('vell-cache', 1);
      open.onsuccess = () => {
        const get = open.result.transaction('kv').objectStore('kv').get(`thread:${thread}`);
        get.onsuccess = () => done(get.result?.value?.messages?.length ?? null);
      };
    }), ids.home);
    let before = null;
    for (let i = 0; i < 50 && !(before > 5); i++) {
      await sleep(100);
      before = await cached();
    }
    assert.ok(before > 5, `the thread is cached (${before})`);
    await h.fault(page, '/rest/v1/messages', { status: 401, body: { code: 'PGRST301', message: 'JWT expired' } });
    // Back online after a cut: every view reads again, and this read is refused.
    await context.setOffline(true);
    await context.setOffline(false);
    const refused = page.waitForResponse((r) => r.url().includes('/rest/v1/messages') && r.status() === 401);
    await refused;
    await sleep(500);
    await page.getByText('Hello, I keep the invoices.').waitFor();
    assert.equal(await cached(), before);
    await context.close();
  });
});

describe('reactions', () => {
  test('counts show on the pill, and a failed removal puts the reaction back', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home);
    const hello = bubble(page, ids.adaHello);
    await hello.waitFor();
    await hello.getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitemcheckbox', { name: '👍' }).click();
    await hello.getByTestId('reactions').getByText('👍').waitFor();
    const member = await h.userClient('member@vell.test');
    await member.from('reactions').insert({ message_id: ids.adaHello, member_kind: 'human', member_id: ids.member, emoji: '👍' });
    await hello.getByTestId('reactions').filter({ hasText: '👍2' }).waitFor({ timeout: 5000 });

    await h.fault(page, '/rest/v1/reactions', { status: 403, body: { code: '42501', message: 'not yours' } });
    const logged = page.waitForEvent('console', (m) => m.type() === 'error' && m.text().includes('reaction'));
    await hello.getByRole('article').click({ button: 'right' });
    assert.equal(await page.getByRole('menuitemcheckbox', { name: '👍' }).getAttribute('aria-checked'), 'true');
    await page.getByRole('menuitemcheckbox', { name: '👍' }).click();
    await logged;
    await hello.getByTestId('reactions').filter({ hasText: '👍2' }).waitFor();
    await context.close();
  });
});

describe('forwarding and markdown', () => {
  test('a voice message forwards as its transcript, quoted under its author and group', async () => {
    const { page, context } = await openAs('owner@vell.test', ids.home);
    const voice = bubble(page, ids.voiceNote);
    await voice.waitFor();
    await voice.getByRole('article').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Forward to…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Forward to…' });
    await dialog.getByRole('button', { name: 'Forward' }).click();
    await dialog.getByText('Pick an agent, a person or a group.').waitFor();
    await dialog.getByRole('radio', { name: /Projects/ }).click();
    await dialog.getByRole('button', { name: 'Forward' }).click();
    await dialog.waitFor({ state: 'detached' });
    await voice.getByText('Forwarded to Projects').waitFor();
    const { data } = await db.from('messages').select('kind,body,attachment_ids,forwarded_from').eq('conversation_id', ids.projects).eq('forwarded_from', ids.voiceNote);
    assert.deepEqual(data, [{ kind: 'text', body: '**Olivia Owner** · Family\n\n> a voice note about the invoices', attachment_ids: [], forwarded_from: ids.voiceNote }]);
    await context.close();
  });

  test('an agent\'s HTML is shown as text and runs nothing', async () => {
    const [row] = await insert(db, 'messages', [{ conversation_id: ids.home, sender_kind: 'agent', sender_id: ids.ada, kind: 'text',
      body: 'Look: <img src=x onerror="window.__ran=1"> and **bold** <script>window.__ran=2</script>' }]);
    const { page, context } = await openAs('owner@vell.test', ids.home);
    const message = bubble(page, row.id);
    await message.waitFor();
    assert.equal(await message.locator('img[src="x"], script').count(), 0);
    assert.match(await message.textContent(), /<img src=x onerror="window.__ran=1">/);
    assert.equal(await message.locator('strong').textContent(), 'bold');
    assert.equal(await page.evaluate(() => window.__ran), undefined);
    await context.close();
  });
});
