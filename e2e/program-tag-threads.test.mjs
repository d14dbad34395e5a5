// A thread narrowed by its tags in the real program under Xvfb: a chip of the thread's tag bar
// clicked and Ctrl-clicked through the driver's own pointer and keys, and "Show the whole
// thread" bringing every message back at the newest one.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { ids } from './lib/seeded.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const CONTROL = '\uE009';
const thread = `section[data-thread="${ids.sales}"]`;
const chip = (name) => `${thread} [role="group"][aria-label="Tags of this thread"] button[data-tag-chip="${name}"]`;
const wholeThread = `${thread} button[aria-label="Show the whole thread"]`;

// The ids of the messages the thread's list shows, in order.
const shown = (page) => page.execute((selector) =>
  [...document.querySelectorAll(`${selector} [role="log"] [data-message-id]`)].map((m) => m.dataset.messageId), thread);
const pressed = (page) => page.execute((selector) =>
  [...document.querySelectorAll(`${selector} [role="group"][aria-label="Tags of this thread"] button[data-tag-chip]`)]
    .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.tagChip), thread);

// Whether the element is drawn where it was at the last look and is the topmost one at its
// middle, so a pointer sent there lands on it (the tag bar is read again while the thread
// settles, and a row may move under the pointer).
const settled = (page, selector) => page.execute((sel) => {
  const e = document.querySelector(sel);
  if (!e) return false;
  const r = e.getBoundingClientRect();
  const place = [r.x, r.y, r.width, r.height].join();
  const still = window.__clickPlace?.[sel] === place;
  window.__clickPlace = { ...window.__clickPlace, [sel]: place };
  const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
  return still && !!top && (top === e || e.contains(top));
}, selector);

// A click by the driver's pointer at the element's middle, with Ctrl held when asked: the
// engine's own input events, not a script's click().
async function click(page, selector, { ctrl = false } = {}) {
  await waitFor(() => settled(page, selector), { what: `${selector} settled`, interval: 150 });
  const element = (await page.command('POST', '/element', { using: 'css selector', value: selector }))[ELEMENT];
  const pointer = { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
    { type: 'pause', duration: 0 }, { type: 'pointerMove', origin: { [ELEMENT]: element }, x: 0, y: 0 },
    { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] };
  const keys = { type: 'key', id: 'keyboard', actions: ctrl
    ? [{ type: 'keyDown', value: CONTROL }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'keyUp', value: CONTROL }]
    : [{ type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }] };
  await page.command('POST', '/actions', { actions: [keys, pointer] });
  await page.command('DELETE', '/actions');
}

describe('a thread narrowed by its tags in the program', () => {
  let backend, program, page;
  const said = {};

  before(async () => {
    backend = await startProgramBackend();
    const owner = await backend.userClient('owner@vell.test');
    for (const [name, body] of [['bank', 'The #bank statement came'], ['both', 'Paid through the #bank, see #invoices'],
      ['plain', 'Nothing to tag here'], ['invoices', 'One more word about #invoices']]) {
      const { data, error } = await owner.from('messages')
        .insert({ conversation_id: ids.sales, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body }).select('id').single();
      if (error) throw new Error(error.message);
      said[name] = data.id;
    }
    program = await launch();
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute((id) => !!document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`), ids.sales),
      { what: 'the Sales thread in the sidebar', timeout: 30_000 });
    await click(page, `nav[aria-label="Groups"] button[data-row="${ids.sales}"]`);
    await waitFor(async () => (await shown(page)).includes(said.invoices), { what: 'the thread with the new messages', timeout: 20_000 });
  });

  after(async () => {
    await program?.stop();
    await backend?.stop();
  });

  test('a chip shows only the thread\'s messages with its tag; Ctrl adds a second tag', async () => {
    await waitFor(() => page.execute((selector) => !!document.querySelector(selector), chip('bank')), { what: 'the bank chip in the thread\'s bar' });
    await waitFor(() => page.execute((selector) => !!document.querySelector(selector), chip('invoices')), { what: 'the invoices chip in the thread\'s bar' });
    assert.equal(await page.execute((selector) => document.querySelector(selector).title, chip('bank')),
      'Show only the messages of this thread about bank');

    await click(page, chip('bank'));
    // The narrowed list is read first: it shows once the bank messages are in it.
    await waitFor(async () => { const list = await shown(page); return !list.includes(said.plain) && list.includes(said.bank); },
      { what: 'the thread narrowed to bank', timeout: 20_000 });
    const bank = await shown(page);
    assert.ok(bank.includes(said.both), 'both bank messages shown');
    assert.ok(!bank.includes(said.invoices), 'no message without the tag');
    assert.deepEqual(await pressed(page), ['bank']);
    // Inside its own thread the feed names no thread.
    assert.equal(await page.execute((selector) => document.querySelectorAll(`${selector} [role="log"] [data-thread-chip]`).length, thread), 0);
    await page.screenshot('program-thread-tags-narrowed');

    await click(page, chip('invoices'), { ctrl: true });
    await waitFor(async () => { const list = await shown(page); return !list.includes(said.bank) && list.includes(said.both); },
      { what: 'the thread narrowed to bank and invoices', timeout: 20_000 });
    assert.deepEqual(await shown(page), [said.both]);
    assert.deepEqual((await pressed(page)).sort(), ['bank', 'invoices']);
    await page.screenshot('program-thread-tags-two');
  });

  test('"Show the whole thread" brings every message back, at the newest one', async () => {
    await click(page, wholeThread);
    await waitFor(async () => (await shown(page)).includes(said.plain), { what: 'the whole thread again' });
    const all = await shown(page);
    for (const id of Object.values(said)) assert.ok(all.includes(id), `message ${id} shown`);
    assert.equal(all.at(-1), said.invoices, 'the newest message last');
    assert.deepEqual(await pressed(page), []);
    assert.equal(await page.execute((selector) => !!document.querySelector(selector), wholeThread), false);
    await waitFor(() => page.execute((selector) => {
      const log = document.querySelector(`${selector} [role="log"]`);
      return log && log.scrollHeight - log.scrollTop - log.clientHeight < 4;
    }, thread), { what: 'the list at its newest message' });
    // Once the colours have eased over, the chips chosen before look like the others again.
    await new Promise((done) => setTimeout(done, 400));
    const look = (name) => page.execute((selector) => {
      const style = getComputedStyle(document.querySelector(selector));
      return [style.borderColor, style.backgroundColor, style.color];
    }, chip(name));
    assert.deepEqual([await look('bank'), await look('invoices')], [await look('quote'), await look('quote')]);
    await page.screenshot('program-thread-tags-whole');
  });
});
