// The agent runner script (runner/vell-runner.mjs) as the desktop program starts it, over a
// temporary HOME paired with this back end, answering through a provider stand-in on loopback
// that speaks both wire formats.
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { backendRoot } from '../src/config.ts';
// @ts-expect-error: a plain script of the end-to-end helpers
import { startProviderStandIn } from '../../e2e/lib/provider-stand-in.mjs';
import { ids, startBackend, type Backend } from './harness.ts';

const script = join(backendRoot, '../runner/vell-runner.mjs');
const runtimeId = '31000000-0000-4000-8000-000000000001';
const timing = { VELL_RUNNER_LEASE_SECONDS: '3', VELL_RUNNER_CATCH_UP_SECONDS: '1', VELL_RUNNER_REQUEST_SECONDS: '2' };
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Provider { url: string; requests: { path: string; headers: Record<string, string>; body: any }[]; stop(): Promise<void> }
interface Home { dir: string; settings(): string; log(): string }

let b: Backend;
let owner: SupabaseClient;
let admin: SupabaseClient;
let provider: Provider;
const homes: string[] = [];
const running = new Set<ChildProcess>();

async function pairedHome(extra: Record<string, unknown> = {}): Promise<Home> {
  const dir = mkdtempSync(join(tmpdir(), 'vell-runner-test-'));
  homes.push(dir);
  const session = (await (await b.signIn('owner')).auth.getSession()).data.session!;
  mkdirSync(join(dir, '.config/vell'), { recursive: true });
  writeFileSync(join(dir, '.config/vell/runner.json'), JSON.stringify({
    url: b.url, anon_key: b.anon, refresh_token: session.refresh_token, user_id: session.user.id,
    runner_name: 'test-box', providers: { openai: 'sk-test-openai', anthropic: 'sk-test-anthropic' }, ...extra,
  }));
  const read = (path: string) => (existsSync(path) ? readFileSync(path, 'utf8') : '');
  return { dir, settings: () => read(join(dir, '.config/vell/runner.json')), log: () => read(join(dir, 'Library/Logs/vell-runner-app.log')) };
}

function runner(home: Home, ...args: string[]): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return runnerWith({}, home, ...args);
}

function runnerWith(env: Record<string, string>, home: Home, ...args: string[]): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [script, ...args], { env: { ...process.env, HOME: home.dir, ...timing, ...env } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    child.on('exit', (code) => resolve({ code, stdout, stderr }));
  });
}

function startRunner(home: Home, env: Record<string, string> = {}): ChildProcess {
  const child = spawn(process.execPath, [script, 'run'], { env: { ...process.env, HOME: home.dir, ...timing, ...env }, stdio: 'ignore' });
  running.add(child);
  child.on('exit', () => running.delete(child));
  return child;
}

async function until<T>(probe: () => Promise<T | null | undefined | false>, what: string, ms = 15_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function ask(body: string, thread = ids.adaDirect): Promise<string> {
  const m = await owner.from('messages').insert({ conversation_id: thread, sender_kind: 'human', sender_id: ids.owner,
    kind: 'text', body }).select('id').single();
  assert.equal(m.error, null);
  return m.data!.id as string;
}

const jobOf = async (message: string) => (await admin.from('runner_jobs').select('*').eq('message_id', message).maybeSingle()).data;
const closedJob = (message: string, ms?: number) =>
  until(async () => { const j = await jobOf(message); return j && ['done', 'error'].includes(j.status) ? j : null; }, 'the job to close', ms);
const replyOf = async (job: { reply_message_id: string }) =>
  (await owner.from('messages').select('sender_kind,sender_id,body,reply_to').eq('id', job.reply_message_id).single()).data!;

async function useRuntime(kind: string, config: Record<string, unknown>, runner: string | null) {
  const r = await admin.from('runtimes').update({ kind, config, runner_id: runner }).eq('id', runtimeId);
  assert.equal(r.error, null);
}

before(async () => {
  b = await startBackend('vell_test_agent_runner');
  owner = await b.signIn('owner');
  admin = b.admin();
  provider = await startProviderStandIn({ slowMs: 1500 });
});
after(async () => {
  for (const child of running) child.kill('SIGKILL');
  await provider?.stop();
  await b?.stop();
  for (const dir of homes) rmSync(dir, { recursive: true, force: true });
});

describe('one runner', () => {
  let home: Home;
  let runnerId: string;

  test('register writes the runner id and the renewed refresh token, keeping every other member', async () => {
    home = await pairedHome({ Zeta: { kept: [1, 2] }, big: 'BIG' });
    const file = join(home.dir, '.config/vell/runner.json');
    writeFileSync(file, home.settings().replace('"BIG"', '12345678901234567890'));
    const before = JSON.parse(home.settings());
    const done = await runner(home, 'register', 'test-box', '--space', ids.space);
    assert.equal(done.code, 0, done.stderr);
    const text = home.settings();
    const after = JSON.parse(text);
    runnerId = after.runner_id;
    assert.match(runnerId, /^[0-9a-f-]{36}$/);
    assert.notEqual(after.refresh_token, before.refresh_token);
    assert.deepEqual({ ...after, runner_id: undefined, refresh_token: undefined },
      { ...before, runner_id: undefined, refresh_token: undefined });
    assert.match(text, /"big": 12345678901234567890/);
    const row = (await admin.from('runners').select('family_id,account_id,name').eq('id', runnerId).single()).data;
    assert.deepEqual(row, { family_id: ids.space, account_id: ids.owner, name: 'test-box' });
    // Registering again keeps the id (and a second fresh token is accepted).
    assert.equal((await runner(home, 'register', 'test-box')).code, 0);
    assert.equal(JSON.parse(home.settings()).runner_id, runnerId);
  });

  test('register fails clearly: not paired, back end unreachable, session refused', async () => {
    const cases: [Record<string, unknown>, number, RegExp][] = [
      [{ refresh_token: '' }, 1, /not paired/],
      [{ url: 'http://127.0.0.1:9' }, 3, /cannot be reached/],
      [{ refresh_token: 'not-a-token' }, 4, /refused this device's session.*pair it again/],
    ];
    for (const [change, code, text] of cases) {
      const h = await pairedHome(change);
      const result = await runner(h, 'register', 'test-box', '--space', ids.space);
      assert.equal(result.code, code, result.stderr);
      assert.match(result.stderr.trim(), text);
      assert.equal(result.stderr.trim().split('\n').length, 1);
    }
  });

  test('a message to an agent bound to this runner is answered: pending → running with activity → done', async () => {
    await useRuntime('openai', { provider: 'openai', base_url: provider.url, model: 'gpt-test', key_name: 'openai' }, runnerId);
    const seen: string[] = [];
    const channel = owner.channel(`thread:${ids.adaDirect}`)
      .on('postgres_changes', { event: '*', schema: 'public', table: 'runner_jobs', filter: `conversation_id=eq.${ids.adaDirect}` },
        (p) => seen.push(`${(p.new as any).status}${(p.new as any).activity ? ` (${(p.new as any).activity})` : ''}`));
    await new Promise<void>((resolve) => channel.subscribe((s) => s === 'SUBSCRIBED' && resolve()));
    startRunner(home);
    const m = await ask('How are the books?');
    const job = await closedJob(m);
    assert.equal(job.status, 'done', job.error);
    assert.deepEqual(await replyOf(job), { sender_kind: 'agent', sender_id: ids.ada, body: 'Echo: Olivia Owner: How are the books?', reply_to: m });
    await until(async () => seen.includes('done'), 'the done event');
    assert.equal(seen[0], 'pending');
    assert.ok(seen.some((s) => s.startsWith('running (')), seen.join(', '));
    await owner.removeChannel(channel);

    const request = provider.requests.at(-1)!;
    assert.equal(request.headers.authorization, 'Bearer sk-test-openai');
    assert.equal(request.body.model, 'gpt-test');
    assert.equal(request.body.stream, true);
    assert.match(request.body.messages[0].content, /You are Ada, Bookkeeper,[^]*Keep the books tidy\.[^]*Invoices go out on the first Monday\./);
    assert.ok(!home.log().includes('sk-test') && !home.log().includes('How are the books'), home.log());
    const seenAt = (await admin.from('runners').select('last_seen_at').eq('id', runnerId).single()).data!.last_seen_at;
    assert.ok(Date.now() - Date.parse(seenAt) < 60_000);
  });

  test('both wire formats, streamed and plain, are answered', async () => {
    for (const [kind, keyName] of [['openai', 'openai'], ['anthropic', 'anthropic']]) {
      await useRuntime(kind, { base_url: provider.url, model: `${kind}-model`, key_name: keyName }, runnerId);
      for (const text of ['streamed please', 'plain please [plain]']) {
        const job = await closedJob(await ask(text));
        assert.equal(job.status, 'done', `${kind} ${text}: ${job.error}`);
        assert.equal((await replyOf(job)).body, `Echo: Olivia Owner: ${text}`);
      }
    }
    const anthropic = provider.requests.filter((r) => r.path === '/v1/messages').at(-1)!;
    assert.equal(anthropic.headers['x-api-key'], 'sk-test-anthropic');
    assert.match(anthropic.body.system, /Keep the books tidy/);
  });

  test('failures end the job as an error with its text, and the next job is still answered', async () => {
    const openai = { base_url: provider.url, model: 'gpt-test', key_name: 'openai' };
    const cases: [Record<string, unknown>, string, RegExp][] = [
      [{ ...openai, key_name: 'mistral' }, 'hello', /^the key mistral is not on this device: store it with "vell-runner.mjs key mistral <value>"$/],
      [openai, 'hello [401]', /^the model provider refused the request \(HTTP 401\): Incorrect API key provided$/],
      [openai, 'hello [hang]', /^the model provider at 127\.0\.0\.1:\d+ did not answer within 2 s$/],
      [openai, 'hello [garbage]', /^the model provider's answer is not JSON \(HTTP 200, text\/html\)$/],
      [{ ...openai, model: '' }, 'hello', /^no model is chosen for Laptop: pick one in Settings, Models$/],
    ];
    for (const [config, text, error] of cases) {
      await useRuntime('openai', config, runnerId);
      const job = await closedJob(await ask(text));
      assert.equal(job.status, 'error');
      assert.match(job.error, error);
      const status = (await owner.from('messages').select('dispatch_status').eq('id', job.message_id).single()).data!;
      assert.equal(status.dispatch_status, 'error');
    }
    await useRuntime('local_runner', { provider: 'claude_code' }, runnerId);
    const missing = await closedJob(await ask('hello'));
    assert.match(missing.error, /^Claude Code is not installed on this device/);
    await useRuntime('openai', openai, runnerId);
    assert.equal((await closedJob(await ask('still there?'))).status, 'done');
    assert.ok(!home.log().includes('sk-test'));
  });

  test('the back end restarting does not stop the runner', async () => {
    await b.restart(1500);
    const job = await closedJob(await ask('after the restart'), 30_000);
    assert.equal(job.status, 'done', job.error);
    assert.match(home.log(), /cannot be reached[^\n]*trying again|realtime[^\n]*joining again/);
  });
});

describe('two runners', () => {
  test('never take one job, and a runner killed mid-job has its job taken again after the lease', async () => {
    for (const child of running) child.kill('SIGTERM');
    await until(async () => running.size === 0, 'the first runner to stop');
    const [first, second] = [await pairedHome({ runner_name: 'box-a' }), await pairedHome({ runner_name: 'box-b' })];
    for (const [home, name] of [[first, 'box-a'], [second, 'box-b']] as const) {
      const r = await runner(home, 'register', name, '--space', ids.space);
      assert.equal(r.code, 0, r.stderr);
    }
    // A local model with an address and no device: either runner may take its jobs.
    await useRuntime('local_runner', { provider: 'ollama', base_url: provider.url.replace(/\/v1$/, ''), model: 'llama' }, null);
    const a = startRunner(first);
    startRunner(second);
    const messages = await Promise.all(Array.from({ length: 8 }, (_, i) => ask(`question ${i}`)));
    for (const m of messages) assert.equal((await closedJob(m)).status, 'done');
    const replies = (await admin.from('messages').select('reply_to').eq('sender_kind', 'agent').in('reply_to', messages)).data!;
    assert.equal(replies.length, messages.length, 'a job was answered twice or not at all');

    // The first runner alone takes a slow job, and dies with it.
    const bId = JSON.parse(second.settings()).runner_id;
    const aId = JSON.parse(first.settings()).runner_id;
    await useRuntime('local_runner', { base_url: provider.url, model: 'llama' }, aId);
    const slow = await ask('take your time [slow]');
    await until(async () => (await jobOf(slow))?.status === 'running', 'the slow job to run');
    a.kill('SIGKILL');
    await useRuntime('local_runner', { base_url: provider.url, model: 'llama' }, null);
    const job = await closedJob(slow, 20_000);
    assert.equal(job.status, 'done', job.error);
    assert.equal(job.runner_id, bId);
    const answers = (await admin.from('messages').select('id').eq('reply_to', slow)).data!;
    assert.equal(answers.length, 1);
  });
});

describe('Claude Code on the device', () => {
  test('a local runner without an address asks the claude tool, whose version the runner reports', async () => {
    for (const child of running) child.kill('SIGTERM');
    await until(async () => running.size === 0, 'the other runners to stop');
    const home = await pairedHome();
    // A stand-in for the tool: it tells its version, or answers from its input.
    const bin = join(home.dir, 'bin');
    mkdirSync(bin);
    writeFileSync(join(bin, 'claude'), `#!/bin/sh
if [ "$1" = "--version" ]; then echo "2.1.7 (Claude Code)"; exit 0; fi
echo "$@" > "${bin}/args"; cat > "${bin}/prompt"; echo "Claude says hello"
`, { mode: 0o755 });
    const env = { PATH: `${bin}:${process.env.PATH}` };
    const registered = await runnerWith(env, home, 'register', 'claude-box', '--space', ids.space);
    assert.equal(registered.code, 0, registered.stderr);
    const id = JSON.parse(home.settings()).runner_id;
    assert.deepEqual((await admin.from('runners').select('capabilities').eq('id', id).single()).data!.capabilities, { claude: '2.1.7' });
    await useRuntime('local_runner', { provider: 'claude_code', model: 'sonnet' }, id);
    startRunner(home, env);
    const job = await closedJob(await ask('Are you there?'));
    assert.equal(job.status, 'done', job.error);
    assert.equal((await replyOf(job)).body, 'Claude says hello');
    assert.equal(readFileSync(join(bin, 'args'), 'utf8').trim(), '-p --output-format text --model sonnet');
    assert.match(readFileSync(join(bin, 'prompt'), 'utf8'), /Keep the books tidy\.[^]*Olivia Owner: Are you there\?/);
  });
});
