// A stand-in for an agent runner, for tests and local runs: it takes pending jobs through the
// data API with the service key (pending → running with an activity), then closes each as its
// script says, with a reply or a card (finish_agent_job) or an error (fail_agent_job).
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { defaultScript, fill, ruleFor, type Rule } from './script.ts';

export interface FakeAgentOptions { url: string; serviceKey: string; script?: Rule[]; pollMs?: number; log?: (line: string) => void }
export interface FakeAgent { stop(): Promise<void>; handled: number }

interface Job { id: string; message_id: string; agent_id: string | null }

async function work(db: SupabaseClient, script: Rule[], job: Job, log: (l: string) => void): Promise<void> {
  const [message, agent] = await Promise.all([
    db.from('messages').select('body,transcript').eq('id', job.message_id).maybeSingle(),
    job.agent_id ? db.from('agents').select('handle').eq('id', job.agent_id).maybeSingle() : Promise.resolve({ data: null }),
  ]);
  const text = message.data?.body ?? message.data?.transcript ?? '';
  const handle = (agent.data as { handle?: string } | null)?.handle ?? null;
  const rule = ruleFor(script, handle, text);
  if (!rule) {
    await db.from('runner_jobs').update({ status: 'skipped', activity: null, finished_at: new Date().toISOString() }).eq('id', job.id);
    return log(`job ${job.id}: no rule, skipped`);
  }
  await db.from('runner_jobs').update({ activity: rule.activity ?? 'Working' }).eq('id', job.id);
  await new Promise((r) => setTimeout(r, rule.delay_ms ?? 0));
  const done = rule.error !== undefined
    ? await db.rpc('fail_agent_job', { p_job_id: job.id, p_error: rule.error })
    : await db.rpc('finish_agent_job', { p_job_id: job.id, p_body: rule.reply !== undefined ? fill(rule.reply, text) : null,
      p_card: rule.card ?? null });
  log(`job ${job.id}: ${done.error ? `not closed: ${done.error.message}` : rule.error !== undefined ? 'error' : 'done'}`);
}

export function startFakeAgent(options: FakeAgentOptions): FakeAgent {
  const db = createClient(options.url, options.serviceKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    db: { retry: false } as never,
    realtime: { transport: WebSocket as never },
  });
  const script = options.script ?? defaultScript;
  const log = options.log ?? (() => {});
  let stopped = false;
  const running = new Set<Promise<void>>();
  const agent: FakeAgent = { handled: 0, async stop() { stopped = true; clearTimeout(timer); await loop; await Promise.all(running); } };

  // A job is taken by the update that moves it from pending; a job another runner took
  // already is simply not returned.
  async function take(): Promise<void> {
    const pending = await db.from('runner_jobs').select('id').eq('status', 'pending').order('created_at').limit(20);
    for (const { id } of pending.data ?? []) {
      const taken = await db.from('runner_jobs').update({ status: 'running', started_at: new Date().toISOString() })
        .eq('id', id).eq('status', 'pending')
        .select('id,message_id,agent_id').maybeSingle();
      if (!taken.data) continue;
      agent.handled++;
      const p = work(db, script, taken.data as Job, log).catch((err) => log(`job ${id}: ${(err as Error).message}`));
      running.add(p);
      void p.finally(() => running.delete(p));
    }
  }

  let timer: NodeJS.Timeout;
  let loop: Promise<void> = Promise.resolve();
  const tick = () => {
    if (stopped) return;
    loop = take().catch((err) => log(`poll: ${(err as Error).message}`)).finally(() => {
      if (!stopped) timer = setTimeout(tick, options.pollMs ?? 150);
    });
  };
  tick();
  return agent;
}
