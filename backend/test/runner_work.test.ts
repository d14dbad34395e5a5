// The agent runner's procedures, called as the paired people do: registering, claiming only
// the jobs routed to one's own device, leases, and answering or failing only what one holds.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

const laptopRuntime = '31000000-0000-4000-8000-000000000001';
let b: Backend;
let owner: SupabaseClient;
let member: SupabaseClient;
let outsider: SupabaseClient;
let admin: SupabaseClient;
let memberRunner: string;
let ready: Promise<void> | undefined;

before(() => (ready ??= (async () => {
  b = await startBackend('vell_test_runner_work');
  [owner, member, outsider] = await Promise.all([b.signIn('owner'), b.signIn('member'), b.signIn('outsider')]);
  admin = b.admin();
  const r = await member.rpc('register_runner', { p_name: 'mia-desk', p_family_id: ids.space });
  assert.equal(r.error, null);
  memberRunner = r.data as string;
  // The space's model runs on the member's desk.
  assert.equal((await owner.from('runtimes').update({ runner_id: memberRunner }).eq('id', laptopRuntime)).error, null);
})()));
after(async () => { await b?.stop(); });

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function ask(body: string): Promise<string> {
  const m = await owner.from('messages').insert({ conversation_id: ids.adaDirect, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body }).select('id').single();
  assert.equal(m.error, null);
  return m.data!.id as string;
}

async function jobOf(messageId: string) {
  return (await admin.from('runner_jobs').select('*').eq('message_id', messageId).single()).data!;
}

const claim = (who: SupabaseClient, runner: string, lease = 60) =>
  who.rpc('claim_runner_jobs', { p_runner_id: runner, p_lease_seconds: lease, p_limit: 20 });

test('registering: a space is needed once, the device keeps its id, and only members register', async () => {
  const again = await member.rpc('register_runner', { p_name: 'mia-desk', p_runner_id: memberRunner, p_capabilities: { claude: '2.1' } });
  assert.equal(again.data, memberRunner);
  const row = (await member.from('runners').select('name,capabilities,last_seen_at').eq('id', memberRunner).single()).data!;
  assert.deepEqual(row.capabilities, { claude: '2.1' });
  assert.ok(row.last_seen_at);

  const none = await member.rpc('register_runner', { p_name: 'new-box' });
  assert.match(none.error!.message, /serves no space yet/);
  const stranger = await outsider.rpc('register_runner', { p_name: 'x', p_family_id: ids.space });
  assert.equal(stranger.error!.code, '42501');
  // Another person's runner id is not this device's: a row of their own is made instead.
  const taken = await outsider.rpc('register_runner', { p_name: 'x', p_family_id: ids.elsewhere, p_runner_id: memberRunner });
  assert.notEqual(taken.data, memberRunner);
  const seen = await outsider.rpc('runner_seen', { p_runner_id: memberRunner });
  assert.match(seen.error!.message, /not registered/);
  // People cannot hand their runner row to someone else.
  await owner.from('runners').update({ account_id: ids.owner }).eq('id', memberRunner);
  assert.equal((await admin.from('runners').select('account_id').eq('id', memberRunner).single()).data!.account_id, ids.member);
});

test('a job routed to a device is claimed once, worked with its context and answered as the agent', async () => {
  const m = await ask('What is left to pay?');
  const [first, second] = await Promise.all([claim(member, memberRunner), claim(member, memberRunner)]);
  const claimed = [...(first.data ?? []), ...(second.data ?? [])].filter((j: { message_id: string }) => j.message_id === m);
  assert.equal(claimed.length, 1, 'two claims took the same job');
  const job = claimed[0] as { id: string; runner_id: string };
  assert.equal(job.runner_id, memberRunner);
  assert.equal((await jobOf(m)).status, 'running');

  // Others see nothing to take, and cannot touch the job.
  const other = (await outsider.rpc('register_runner', { p_name: 'x', p_family_id: ids.elsewhere })).data as string;
  assert.deepEqual((await claim(outsider, other)).data, []);
  for (const call of [
    outsider.rpc('runner_job_working', { p_job_id: job.id, p_runner_id: other, p_activity: 'Forging' }),
    outsider.rpc('runner_job_context', { p_job_id: job.id, p_runner_id: other }),
    outsider.rpc('finish_runner_job', { p_job_id: job.id, p_runner_id: other, p_body: 'forged' }),
    outsider.rpc('fail_runner_job', { p_job_id: job.id, p_runner_id: other, p_error: 'forged' }),
  ]) assert.match((await call).error?.message ?? '', /no longer this runner/);
  assert.equal((await outsider.from('runner_jobs').select('id').eq('id', job.id)).data!.length, 0);

  assert.equal((await member.rpc('runner_job_working', { p_job_id: job.id, p_runner_id: memberRunner, p_activity: 'Reading the thread' })).error, null);
  assert.equal((await jobOf(m)).activity, 'Reading the thread');
  // The runner's person sees the job it works, not the thread's messages.
  assert.equal((await member.from('runner_jobs').select('id').eq('id', job.id)).data!.length, 1);

  const context = (await member.rpc('runner_job_context', { p_job_id: job.id, p_runner_id: memberRunner })).data;
  assert.equal(context.agent.first_name, 'Ada');
  assert.equal(context.agent.doctrine, 'Keep the books tidy.');
  assert.deepEqual(context.memories, ['Invoices go out on the first Monday.']);
  assert.equal(context.runtime.kind, 'local_runner');
  assert.deepEqual(context.messages.map((x: { text: string }) => x.text), ['Ada, check the bank statement', 'What is left to pay?']);

  const reply = await member.rpc('finish_runner_job', { p_job_id: job.id, p_runner_id: memberRunner, p_body: 'Two invoices.' });
  assert.equal(reply.error, null);
  const row = (await owner.from('messages').select('sender_kind,sender_id,body,reply_to,runner_id,runtime_id').eq('id', reply.data).single()).data;
  assert.deepEqual(row, { sender_kind: 'agent', sender_id: ids.ada, body: 'Two invoices.', reply_to: m,
    runner_id: memberRunner, runtime_id: laptopRuntime });
  const done = await jobOf(m);
  assert.deepEqual([done.status, done.activity, done.reply_message_id], ['done', null, reply.data]);
  assert.equal((await owner.from('messages').select('dispatch_status').eq('id', m).single()).data!.dispatch_status, 'done');
  const twice = await member.rpc('finish_runner_job', { p_job_id: job.id, p_runner_id: memberRunner, p_body: 'Again' });
  assert.match(twice.error!.message, /no longer this runner/);
});

test('a failed job carries its text; a job whose lease ran out is taken again, and its first runner is refused', async () => {
  const m = await ask('Fail this one');
  const [job] = (await claim(member, memberRunner)).data as { id: string }[];
  await member.rpc('fail_runner_job', { p_job_id: job.id, p_runner_id: memberRunner, p_error: 'the key openai is missing' });
  assert.deepEqual([(await jobOf(m)).status, (await jobOf(m)).error], ['error', 'the key openai is missing']);

  // A second device of the member's in the same space.
  const second = (await member.rpc('register_runner', { p_name: 'mia-laptop', p_family_id: ids.space,
    p_runner_id: '00000000-0000-4000-8000-00000000abcd' })).data as string;
  const m2 = await ask('Lease me');
  const [held] = (await claim(member, memberRunner, 2)).data as { id: string }[];
  assert.deepEqual((await claim(member, second)).data, []); // bound to the first device
  assert.equal((await owner.from('runtimes').update({ runner_id: null }).eq('id', laptopRuntime)).error, null);
  await sleep(2300);
  // A local runner bound to no device: any runner of the space takes it once the lease ran out.
  const retaken = (await claim(member, second)).data as { id: string; runner_id: string }[];
  assert.deepEqual(retaken.map((j) => [j.id, j.runner_id]), [[held.id, second]]);
  const late = await member.rpc('finish_runner_job', { p_job_id: held.id, p_runner_id: memberRunner, p_body: 'late' });
  assert.match(late.error!.message, /no longer this runner/);
  assert.equal((await jobOf(m2)).runner_id, second);
  await member.rpc('finish_runner_job', { p_job_id: held.id, p_runner_id: second, p_body: 'on time' });
  await owner.from('runtimes').update({ runner_id: memberRunner }).eq('id', laptopRuntime);
});

test('a runtime bound to another space\'s runner, or a runner whose person left, takes nothing', async () => {
  const elsewhereRunner = (await outsider.rpc('register_runner', { p_name: 'x', p_family_id: ids.elsewhere })).data as string;
  // Only the service key can still make such a binding; the runner must not follow it.
  await admin.from('runtimes').update({ runner_id: elsewhereRunner }).eq('id', laptopRuntime);
  const m = await ask('Who runs this?');
  assert.deepEqual((await claim(outsider, elsewhereRunner)).data, []);
  assert.equal((await jobOf(m)).status, 'pending');

  await owner.from('runtimes').update({ runner_id: memberRunner }).eq('id', laptopRuntime);
  await admin.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.member);
  assert.deepEqual((await claim(member, memberRunner)).data, []);
  await admin.from('family_members').insert({ family_id: ids.space, account_id: ids.member, role: 'member', scope: 'family' });
  const taken = (await claim(member, memberRunner)).data as { message_id: string }[];
  assert.ok(taken.some((j) => j.message_id === m));
});
