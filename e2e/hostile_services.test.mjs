// The real program facing hostile services and pages: a CRM that answers a value nested
// 30,000 deep, a page sending a value far past the nesting bound, a registration that takes its time, and a frame
// of another origin flooding the command channel. The program stays up and its windows keep
// answering.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { launch, temporaryHome, waitFor } from './lib/harness.mjs';

const company = '0f8c2d1e-3b4a-4c5d-8e9f-a0b1c2d3e4f5';
const contact = '7a6b5c4d-3e2f-4a1b-9c8d-e7f6a5b4c3d2';
const deep = (levels) => '['.repeat(levels) + ']'.repeat(levels);

// The CRM stand-in: signs anyone in, then answers every procedure with a value 30,000 deep.
function hostileCrm() {
  const server = createServer((request, response) => {
    request.resume();
    request.on('end', () => {
      response.setHeader('content-type', 'application/json');
      response.end(request.url.startsWith('/auth/') ? '{"access_token":"t"}' : deep(30000));
    });
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// A site whose page, shown in a frame of the app page, sends 20 MB calls without pause.
// It should not find the channel at all, and says so.
const floodPage = `<!doctype html><script>
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell;
parent.postMessage(channel ? "channel" : "no channel", "*");
const payload = JSON.stringify({ text: "x".repeat(20e6) });
let sent = 0;
const loop = async () => { for (;;) { await channel.postMessage({ cmd: "window_is_lead", args: payload }); sent++; document.title = String(sent); } };
if (channel) { loop(); loop(); loop(); loop(); }
</script>`;

function floodSite() {
  const server = createServer((request, response) => {
    response.setHeader('content-type', 'text/html');
    response.end(floodPage);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// Times `count` calls of window_is_lead from the app page, one after another: their mean in ms.
const timedCalls = (page, count) => page.executeAsync(async (count) => {
  const start = performance.now();
  for (let i = 0; i < count; ++i) await window.__VELL_SHELL__.invoke('window_is_lead', {});
  return (performance.now() - start) / count;
}, count);

describe('hostile services and pages', () => {
  const home = temporaryHome();
  let crm;
  let site;
  let program;
  let page;

  before(async () => {
    crm = await hostileCrm();
    site = await floodSite();
    mkdirSync(join(home.home, '.config', 'vell'), { recursive: true });
    writeFileSync(join(home.home, '.config', 'vell', 'runner.json'), JSON.stringify({
      providers: {
        tamo_url: `http://127.0.0.1:${crm.address().port}`,
        tamo_anon_key: 'anon', tamo_email: 'a@example.test', tamo_password: 'pw',
      },
    }));
    // The registration: a "node" in the first search folder that takes three seconds and
    // then refuses; no runner is found running (a process search of its own on PATH).
    const bin = join(home.home, '.local', 'bin');
    const tools = join(home.home, 'tools');
    mkdirSync(bin, { recursive: true });
    mkdirSync(tools, { recursive: true });
    writeFileSync(join(bin, 'node'), '#!/bin/sh\nif [ "$2" = register ]; then sleep 3; echo "registration refused" >&2; exit 1; fi\n');
    writeFileSync(join(tools, 'pgrep'), '#!/bin/sh\nexit 1\n');
    chmodSync(join(bin, 'node'), 0o755);
    chmodSync(join(tools, 'pgrep'), 0o755);
    program = await launch({ env: { ...home.env, PATH: `${tools}:${process.env.PATH}` } });
    page = await program.appWindow();
  });

  after(async () => {
    await program?.stop();
    crm?.close();
    site?.close();
    home.remove();
  });

  test('a CRM answer nested 30,000 deep is refused with the reader\'s text and the program lives on', async () => {
    const answer = await page.invoke('tamo_contact', { company, id: contact });
    assert.equal(answer.ok, false);
    assert.match(answer.value, /nesting deeper than 128 levels/);
    assert.deepEqual(await page.invoke('window_is_lead'), { ok: true, value: true });
  });

  // The page's own JSON.stringify gives up near 60,000 levels; 5,000 is far past the bound.
  test('a page payload nested 5,000 deep is refused before it reaches a task', async () => {
    const answer = await page.executeAsync(() => {
      let payload = {};
      for (let i = 0; i < 5000; ++i) payload = { p: payload };
      const args = { company: '0f8c2d1e-3b4a-4c5d-8e9f-a0b1c2d3e4f5', contact: '7a6b5c4d-3e2f-4a1b-9c8d-e7f6a5b4c3d2',
        subject: 's', sourceRef: 'r', payload };
      return window.__VELL_SHELL__.invoke('tamo_log_activity', args).then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }));
    });
    assert.equal(answer.ok, false);
    assert.match(answer.e, /nesting deeper than 128 levels/);
    assert.deepEqual(await page.invoke('window_is_lead'), { ok: true, value: true });
  });

  test('while a registration runs, the windows answer at once, and the runner calls keep their order', async () => {
    const calls = page.executeAsync(async () => {
      const shell = window.__VELL_SHELL__;
      const settled = (promise) => promise.then((v) => ({ ok: true, v }), (e) => ({ ok: false, e }));
      const order = [];
      const start = settled(shell.invoke('runner_start', { space: null })).then((a) => { order.push('start'); return a; });
      const status = settled(shell.invoke('runner_status', {})).then((a) => { order.push('status'); return a; });
      await new Promise((done) => setTimeout(done, 300));
      const began = performance.now();
      const lead = await shell.invoke('window_is_lead', {});
      const leadMs = performance.now() - began;
      return { lead, leadMs, start: await start, status: await status, order };
    });
    const result = await calls;
    assert.equal(result.lead, true);
    assert.ok(result.leadMs < 1000, `window_is_lead took ${result.leadMs} ms during the registration`);
    assert.deepEqual(result.start, { ok: false, e: 'registration refused' });
    assert.equal(result.status.ok, true);
    assert.equal(result.status.v.running, false);
    assert.deepEqual(result.order, ['start', 'status']);
  });

  test('a frame of another origin flooding the channel leaves the app page\'s calls their speed', async () => {
    const alone = await timedCalls(page, 50);
    const seen = page.executeAsync((src) => new Promise((done) => {
      window.addEventListener('message', (event) => done(event.data), { once: true });
      const frame = document.createElement('iframe');
      frame.id = 'flood';
      frame.src = src;
      document.body.appendChild(frame);
    }), `http://127.0.0.1:${site.address().port}/`);
    assert.equal(await seen, 'no channel', 'the channel lives in a script world of its own');
    await new Promise((done) => setTimeout(done, 1000));
    const flooded = await timedCalls(page, 50);
    await page.execute(() => document.getElementById('flood').remove());
    console.log(`window_is_lead from the app page: ${alone.toFixed(2)} ms alone, ${flooded.toFixed(2)} ms during the flood`);
    // Each refused 20 MB call still crosses from the page's process once; it is never parsed.
    assert.ok(flooded < Math.max(250, 20 * alone), `${flooded} ms during the flood against ${alone} ms alone`);
    assert.deepEqual(await page.invoke('window_is_lead'), { ok: true, value: true });
  });
});
