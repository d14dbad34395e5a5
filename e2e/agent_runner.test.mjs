// The agent runner in the real program: the page pairs the device, stores a provider key and
// starts the runner through the program's runner commands (the Devices settings' runner panel
// makes the same calls); a message typed in the thread of an agent whose model is bound to this
// device is then answered live, the thread showing the agent at work meanwhile, through a
// provider stand-in on loopback.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { startProviderStandIn } from './lib/provider-stand-in.mjs';
import { ids } from './lib/seeded.mjs';

const question = 'What is due this week?';
const answer = `Echo: Olivia Owner: ${question}`;

let b;
let provider;
let program;
let page;
before(async () => {
  b = await startProgramBackend();
  // A model that takes a moment, so the thread shows the agent at work.
  provider = await startProviderStandIn({ delayMs: 2500 });
  program = await launch({ env: { VELL_RUNNER_CATCH_UP_SECONDS: '2' } });
  page = await program.appWindow();
  await b.signInProgram(page, 'owner@vell.test');
});
after(async () => {
  if (page) await page.invoke('runner_stop', {}).catch(() => {});
  await program?.stop();
  await provider?.stop();
  await b?.stop();
});

const ok = (reply, what) => {
  assert.equal(reply.ok, true, `${what}: ${JSON.stringify(reply.value)}`);
  return reply.value;
};
const pageText = () => page.execute(() => document.body.innerText);
// A screenshot once the page has painted what it shows now.
async function shot(name) {
  await page.executeAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.screenshot(name);
}

// Types into the composer through the driver, as a person does, and sends with Enter.
async function typeAndSend(text) {
  const found = await page.command('POST', '/element', { using: 'css selector', value: 'textarea' });
  const element = Object.values(found)[0];
  await page.command('POST', `/element/${element}/value`, { text: `${text}\uE007` });
}

test('paired and started from the page, the runner answers a message live, the thread showing the agent at work', async () => {
  const pairing = await b.sessionOf('owner@vell.test');
  ok(await page.invoke('runner_pair', { url: b.url, anonKey: b.keys.anon, refreshToken: pairing.refresh_token,
    userId: pairing.user.id }), 'runner_pair');
  ok(await page.invoke('runner_set_key', { name: 'openai', value: ' sk-e2e ' }), 'runner_set_key');
  const started = ok(await page.invoke('runner_start', { space: ids.space }), 'runner_start');
  assert.equal(started.running, true);
  assert.equal(started.managed, true);
  assert.match(started.runner_id ?? '', /^[0-9a-f-]{36}$/);
  assert.deepEqual(started.keys, ['openai']);

  const owner = await b.userClient('owner@vell.test');
  const runner = await owner.from('runners').select('name,family_id').eq('id', started.runner_id).single();
  assert.deepEqual(runner.data, { name: started.name, family_id: ids.space });
  const bound = await owner.from('runtimes').update({ kind: 'openai', runner_id: started.runner_id,
    config: { provider: 'openai', base_url: provider.url, model: 'gpt-e2e', key_name: 'openai' } }).eq('id', ids.laptop);
  assert.equal(bound.error, null);

  // The thread with Ada, opened from the sidebar.
  await waitFor(() => page.execute((id) => {
    const row = document.querySelector(`button[data-row="${id}"]`);
    row?.click();
    return !!row && !!document.querySelector('textarea');
  }, ids.adaDirect), { what: 'the thread with Ada', timeout: 30_000 });
  await waitFor(async () => (await pageText()).includes('Ada, check the bank statement'), { what: 'the thread\'s messages' });

  await typeAndSend(question);
  // The typing line: Ada at work with what she does, and her typing bubble.
  await waitFor(async () => (await pageText()).includes('Ada is working · Thinking with Laptop'),
    { what: 'the typing line', timeout: 20_000 });
  assert.equal(await page.execute(() => !!document.querySelector('[role="status"][aria-label="Ada is writing…"]')), true);
  await shot('agent-runner-working');

  await waitFor(async () => (await pageText()).includes(answer), { what: 'the answer in the thread', timeout: 20_000 });
  await waitFor(async () => !(await pageText()).includes('Ada is working'), { what: 'the typing line to go' });
  await shot('agent-runner-answered');

  const reply = await owner.from('messages').select('sender_id,body,runner_id,runtime_id').eq('conversation_id', ids.adaDirect)
    .eq('sender_kind', 'agent').order('created_at', { ascending: false }).limit(1).single();
  assert.deepEqual(reply.data, { sender_id: ids.ada, body: answer, runner_id: started.runner_id, runtime_id: ids.laptop });
  assert.equal(provider.requests.at(-1).headers.authorization, 'Bearer sk-e2e');

  const status = ok(await page.invoke('runner_status', {}), 'runner_status');
  assert.match(status.log_tail, /answered in/);
  assert.ok(!status.log_tail.includes('sk-e2e') && !status.log_tail.includes(question), status.log_tail);
  const stopped = ok(await page.invoke('runner_stop', {}), 'runner_stop');
  assert.equal(stopped.running, false);
});
