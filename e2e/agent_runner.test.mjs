// The agent runner in the real program: the page pairs the device, stores a provider key and
// starts the runner through the program's runner commands; a message to an agent whose model
// is bound to this device is then answered live (with the agent working meanwhile), through a
// provider stand-in on loopback. The thread is watched with the real client library as the
// page's thread view subscribes to it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { startProviderStandIn } from './lib/provider-stand-in.mjs';

const ids = {
  owner: '00000000-0000-4000-8000-000000000001',
  space: '10000000-0000-4000-8000-000000000001',
  ada: '20000000-0000-4000-8000-000000000001',
  adaDirect: '40000000-0000-4000-8000-000000000003',
  laptop: '31000000-0000-4000-8000-000000000001',
};

let b;
let provider;
let program;
let page;
before(async () => {
  b = await startProgramBackend();
  provider = await startProviderStandIn({ slowMs: 1500 });
  program = await launch({ env: { VELL_RUNNER_CATCH_UP_SECONDS: '2' } });
  page = await program.appWindow();
});
after(async () => {
  if (page) await page.invoke('runner_stop', {}).catch(() => {});
  await program?.stop();
  await provider?.stop();
  await b?.stop();
});

const ok = (answer, what) => {
  assert.equal(answer.ok, true, `${what}: ${JSON.stringify(answer.value)}`);
  return answer.value;
};

test('paired and started from the page, the runner answers a message live, working meanwhile', async () => {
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

  // What the thread view follows: the thread's jobs and its new messages.
  const jobs = [];
  const replies = [];
  const channel = owner.channel(`thread:${ids.adaDirect}`)
    .on('postgres_changes', { event: '*', schema: 'public', table: 'runner_jobs', filter: `conversation_id=eq.${ids.adaDirect}` },
      (p) => jobs.push({ status: p.new.status, activity: p.new.activity }))
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages', filter: `conversation_id=eq.${ids.adaDirect}` },
      (p) => p.new.sender_kind === 'agent' && replies.push(p.new));
  await new Promise((ready) => channel.subscribe((status) => status === 'SUBSCRIBED' && ready()));

  const sent = await owner.from('messages').insert({ conversation_id: ids.adaDirect, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body: 'What is due this week? [slow]' }).select('id').single();
  assert.equal(sent.error, null);
  const reply = await waitFor(() => replies.find((r) => r.reply_to === sent.data.id), { timeout: 30_000, what: 'the answer' });
  assert.equal(reply.sender_id, ids.ada);
  assert.equal(reply.body, 'Echo: Olivia Owner: What is due this week? [slow]');
  assert.equal(reply.runner_id, started.runner_id);
  // The typing line: Ada was shown working, with what she was doing, before the answer came.
  const working = jobs.filter((j) => j.status === 'running' && j.activity);
  assert.ok(working.some((j) => j.activity === 'Thinking with Laptop'), JSON.stringify(jobs));
  await waitFor(() => jobs.at(-1)?.status === 'done', { what: 'the job to be done' });
  assert.equal(provider.requests.at(-1).headers.authorization, 'Bearer sk-e2e');
  await owner.removeChannel(channel);

  const status = ok(await page.invoke('runner_status', {}), 'runner_status');
  assert.match(status.log_tail, /answered in/);
  assert.ok(!status.log_tail.includes('sk-e2e') && !status.log_tail.includes('due this week'), status.log_tail);
  const stopped = ok(await page.invoke('runner_stop', {}), 'runner_stop');
  assert.equal(stopped.running, false);
});
