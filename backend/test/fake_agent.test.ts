import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { startFakeAgent, type FakeAgent } from '../src/fake_agent/agent.ts';
import { parseScript } from '../src/fake_agent/script.ts';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
let owner: SupabaseClient;
let agent: FakeAgent;
let ready: Promise<void> | undefined;
before(() => (ready ??= (async () => {
  b = await startBackend('vell_test_fake_agent');
  owner = await b.signIn('owner');
  agent = startFakeAgent({ url: b.url, serviceKey: b.service, pollMs: 50, script: parseScript([
    { match: 'card please', activity: 'Drawing', delay_ms: 50, card: { page: { url: 'https://example.com', title: 'A page' } } },
    { match: 'fail', delay_ms: 50, error: 'the model is away' },
    { agent: 'ada', activity: 'Counting', delay_ms: 300, reply: 'Ada read: {body}' },
  ]) });
})()));
after(async () => { await agent?.stop(); await b?.stop(); });

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
async function jobOf(messageId: string, want: (s: string, activity: string | null) => boolean) {
  for (let i = 0; i < 100; i++) {
    const { data } = await owner.from('runner_jobs').select('*').eq('message_id', messageId);
    if (data?.length && want(data[0].status, data[0].activity)) return data[0];
    await sleep(50);
  }
  throw new Error('the job did not get there');
}

test('a job goes pending → running with its activity → done with the agent\'s reply; cards and errors too', async () => {
  const send = async (body: string) => (await owner.from('messages').insert({ conversation_id: ids.adaDirect,
    sender_kind: 'human', sender_id: ids.owner, kind: 'text', body }).select('id').single()).data!.id as string;
  const m = await send('How are the books?');
  const running = await jobOf(m, (s, activity) => s === 'running' && activity !== null);
  assert.equal(running.activity, 'Counting');
  const done = await jobOf(m, (s) => s === 'done');
  const reply = await owner.from('messages').select('sender_kind,sender_id,body,reply_to').eq('id', done.reply_message_id).single();
  assert.deepEqual(reply.data, { sender_kind: 'agent', sender_id: ids.ada, body: 'Ada read: How are the books?', reply_to: m });
  const status = await owner.from('messages').select('dispatch_status').eq('id', m).single();
  assert.equal(status.data!.dispatch_status, 'done');

  const c = await send('card please');
  const cardJob = await jobOf(c, (s) => s === 'done');
  const card = await owner.from('messages').select('kind,card').eq('id', cardJob.reply_message_id).single();
  assert.deepEqual(card.data, { kind: 'card', card: { page: { url: 'https://example.com', title: 'A page' } } });
  const f = await send('please fail');
  assert.equal((await jobOf(f, (s) => s === 'error')).error, 'the model is away');
});

test('people cannot close jobs or post as the agent', async () => {
  const { data } = await owner.from('runner_jobs').select('id').limit(1);
  const r = await owner.rpc('finish_agent_job', { p_job_id: data![0].id, p_body: 'forged' });
  assert.ok(r.error);
  assert.throws(() => parseScript([{ reply: 'a', error: 'b' }]), /exactly one/);
});
