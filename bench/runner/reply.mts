// An agent's answer as its sender sees it: the time from a message insert to the agent's reply
// arriving at the sender's realtime channel, through the runner script (paired as the owner,
// answering with a provider stand-in on loopback that answers at once) against the same path
// through the back end's test agent (service key, replying at once). The two answer different
// agents and take turns in blocks, so neither takes the other's jobs. Prints the medians and
// their ratio (goal ≤ 1.5).
// Usage: bench/runner/run [rounds]   (default 40)
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startFakeAgent, type FakeAgent } from '../../backend/src/fake_agent/agent.ts';
import { ids, startBackend } from '../../backend/test/harness.ts';
// @ts-expect-error: a plain script of the end-to-end helpers
import { startProviderStandIn } from '../../e2e/lib/provider-stand-in.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const rounds = Number(process.argv[2] ?? 40);
const block = 5;
const runtimeId = ids.laptop;

const backend = await startBackend('vell_bench_runner');
const provider = await startProviderStandIn();
const admin = backend.admin();
const sender = await backend.signIn('owner');

// The runner's device: a HOME paired as the owner, registered for the space.
const home = mkdtempSync(join(tmpdir(), 'vell-bench-runner-'));
const pairing = (await (await backend.signIn('owner')).auth.getSession()).data.session!;
mkdirSync(join(home, '.config/vell'), { recursive: true });
writeFileSync(join(home, '.config/vell/runner.json'), JSON.stringify({ url: backend.url, anon_key: backend.anon,
  refresh_token: pairing.refresh_token, user_id: pairing.user.id, runner_name: 'bench-box', providers: { openai: 'sk-bench' } }));
const script = join(root, 'runner/vell-runner.mjs');
const env = { ...process.env, HOME: home };
const registered = await new Promise<number | null>((done) =>
  spawn(process.execPath, [script, 'register', 'bench-box', '--space', ids.space], { env, stdio: 'inherit' }).on('exit', done));
if (registered !== 0) throw new Error('the runner did not register');
const runnerId = (await admin.from('runners').select('id').eq('name', 'bench-box').single()).data!.id as string;
// Ada thinks through the runner; Bruno has no model of a device, so only the test agent answers him.
await admin.from('runtimes').update({ kind: 'openai', runner_id: runnerId,
  config: { provider: 'openai', base_url: provider.url, model: 'bench', key_name: 'openai' } }).eq('id', runtimeId);
await admin.from('agents').update({ runtime_id: null }).eq('id', ids.bruno);
const runner = spawn(process.execPath, [script, 'run'], { env, stdio: 'ignore' });

// The sender's view of both threads: each reply resolves the waiter of the message it answers.
const waiting = new Map<string, () => void>();
for (const thread of [ids.adaDirect, ids.projects]) {
  await new Promise<void>((ready, fail) => {
    sender.channel(`thread:${thread}`)
      .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages', filter: `conversation_id=eq.${thread}` },
        (p) => { const row = p.new as { sender_kind: string; reply_to: string | null }; if (row.sender_kind === 'agent' && row.reply_to) waiting.get(row.reply_to)?.(); })
      .subscribe((status) => (status === 'SUBSCRIBED' ? ready() : status !== 'CLOSED' && fail(new Error(status))));
  });
}

async function answered(thread: string, i: number): Promise<number> {
  const start = performance.now();
  const { data, error } = await sender.from('messages').insert({ conversation_id: thread, sender_kind: 'human',
    sender_id: ids.owner, kind: 'text', body: `bench ${i}` }).select('id').single();
  if (error) throw new Error(error.message);
  await new Promise<void>((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`no answer to bench ${i}`)), 15_000);
    waiting.set(data.id, () => { clearTimeout(timer); waiting.delete(data.id); done(); });
  });
  return performance.now() - start;
}

const viaRunner: number[] = [];
const viaTestAgent: number[] = [];
async function measure(thread: string, count: number, into?: number[]) {
  for (let i = 0; i < count; i++) {
    const ms = await answered(thread, i);
    into?.push(ms);
  }
}
const runnerBlock = (count: number, into?: number[]) => measure(ids.adaDirect, count, into);
async function testAgentBlock(count: number, into?: number[]) {
  const agent: FakeAgent = startFakeAgent({ url: backend.url, serviceKey: backend.service,
    script: [{ agent: 'bruno', activity: 'Reading the thread', delay_ms: 0, reply: 'Noted: {body}' }] });
  await measure(ids.projects, count, into);
  await agent.stop();
}

try {
  await runnerBlock(3); // warm up: the runner is listening once it answers
  await testAgentBlock(3);
  for (let done = 0; done < rounds; done += block) {
    const n = Math.min(block, rounds - done);
    if ((done / block) % 2) { await testAgentBlock(n, viaTestAgent); await runnerBlock(n, viaRunner); }
    else { await runnerBlock(n, viaRunner); await testAgentBlock(n, viaTestAgent); }
  }
  const median = (v: number[]) => { const s = [...v].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  const [r, t] = [median(viaRunner), median(viaTestAgent)];
  console.log(`(d) message to visible answer, ${viaRunner.length} rounds each (medians): runner ${r.toFixed(1)} ms, ` +
    `test agent ${t.toFixed(1)} ms, ratio ${(r / t).toFixed(3)} (goal ≤ 1.5)`);
} finally {
  runner.kill('SIGTERM');
  sender.realtime.disconnect();
  await provider.stop();
  await backend.stop();
  rmSync(home, { recursive: true, force: true });
}
process.exit(0);
