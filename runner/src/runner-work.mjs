// The running runner: it keeps its session fresh and its device seen, hears of jobs through
// the realtime feed (and reads again every little while, so nothing is missed across drops),
// claims the jobs routed to this device, and works each one: the agent's context, the model's
// reply posted as the agent, or the job closed with an error a person can act on. Nothing that
// fails outside (the back end, the network, a provider) stops it; it logs one line per event.
import { BackendError } from './backend-session.mjs';
import { buildConversation } from './conversation.mjs';
import { startJobFeed } from './job-feed.mjs';
import { ProviderError } from './provider-http.mjs';
import { askProvider } from './providers.mjs';
import { providerKey, readSettings } from './settings-document.mjs';

const seconds = (name, fallback) => {
  const value = Number(process.env[name]);
  return Number.isFinite(value) && value > 0 ? value : fallback;
};

export function timings() {
  return {
    leaseSeconds: seconds('VELL_RUNNER_LEASE_SECONDS', 60),
    catchUpMs: seconds('VELL_RUNNER_CATCH_UP_SECONDS', 15) * 1000,
    seenMs: seconds('VELL_RUNNER_SEEN_SECONDS', 60) * 1000,
    requestMs: seconds('VELL_RUNNER_REQUEST_SECONDS', 120) * 1000,
    parallel: Math.floor(seconds('VELL_RUNNER_PARALLEL_JOBS', 4)),
  };
}

const NOT_HELD = /no longer this runner/;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function startRunnerWork({ session, runnerId, log, timing = timings() }) {
  const working = new Map();
  let stopped = false;
  let claiming = null;
  let claimAgain = false;
  let backendDown = false;
  let feedDown = true;

  // The back end's health is logged when it changes, and a refusal once until another comes,
  // not on every failed call of a retrying loop.
  let lastRefusal = null;
  function backendFailed(what, error) {
    if (error instanceof BackendError && error.kind === 'unreachable') {
      if (!backendDown) log(`${what}: ${error.message}; trying again`);
      backendDown = true;
      return;
    }
    const line = `${what}: ${error.message}`;
    if (line !== lastRefusal) log(line);
    lastRefusal = line;
  }
  function backendAnswered() {
    if (backendDown) log('the back end answers again');
    backendDown = false;
    lastRefusal = null;
  }

  async function call(name, args) {
    const data = await session.rpc(name, args);
    backendAnswered();
    return data;
  }

  // Closing a job outlives a short outage of the back end: it is tried again for as long as
  // the lease would hold it.
  async function settle(name, args) {
    const end = Date.now() + timing.leaseSeconds * 1000;
    for (;;) {
      try {
        return await call(name, args);
      } catch (error) {
        if (!(error instanceof BackendError && error.kind === 'unreachable') || Date.now() > end || stopped) throw error;
        backendFailed('closing a job', error);
        await sleep(1000);
      }
    }
  }

  async function work(job) {
    const started = Date.now();
    const id = job.id;
    const renew = setInterval(() => {
      call('runner_job_working', { p_job_id: id, p_runner_id: runnerId, p_lease_seconds: timing.leaseSeconds })
        .catch((error) => backendFailed(`job ${id}: renewing its lease`, error));
    }, (timing.leaseSeconds * 1000) / 3);
    const activity = (text) => call('runner_job_working',
      { p_job_id: id, p_runner_id: runnerId, p_activity: text, p_lease_seconds: timing.leaseSeconds });
    log(`job ${id}: taken`);
    let asked = false;
    try {
      await activity('Reading the thread');
      const context = await call('runner_job_context', { p_job_id: id, p_runner_id: runnerId });
      const runtime = context?.runtime;
      await activity(`Thinking with ${runtime?.name ?? 'its model'}`);
      asked = true;
      const reply = await askProvider({
        runtime,
        conversation: buildConversation(context ?? {}),
        keys: (name) => providerKey(readSettings(), name),
        timeoutMs: timing.requestMs,
      });
      await settle('finish_runner_job', { p_job_id: id, p_runner_id: runnerId, p_body: reply });
      log(`job ${id}: answered in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    } catch (error) {
      await closeFailed(id, error, asked);
    } finally {
      clearInterval(renew);
      working.delete(id);
      claimSoon();
    }
  }

  async function closeFailed(id, error, asked) {
    if (error instanceof BackendError && NOT_HELD.test(error.message)) {
      return log(`job ${id}: no longer this runner's, left to the runner that holds it`);
    }
    // Without the back end the job cannot be closed: its lease runs out and it is taken again.
    if (error instanceof BackendError && error.kind === 'unreachable') {
      return backendFailed(`job ${id}: left for its lease to run out`, error);
    }
    const text = error instanceof ProviderError || error instanceof BackendError
      ? error.message
      : `the runner failed ${asked ? 'while asking the model' : 'before asking the model'}: ${error.message}`;
    try {
      await settle('fail_runner_job', { p_job_id: id, p_runner_id: runnerId, p_error: text });
      log(`job ${id}: failed: ${text}`);
    } catch (closing) {
      backendFailed(`job ${id}: its failure could not be recorded`, closing);
    }
  }

  async function claimRound() {
    do {
      claimAgain = false;
      const free = timing.parallel - working.size;
      if (free <= 0 || stopped) return;
      let jobs;
      try {
        jobs = await call('claim_runner_jobs', { p_runner_id: runnerId, p_lease_seconds: timing.leaseSeconds, p_limit: free });
      } catch (error) {
        return backendFailed('taking jobs', error);
      }
      for (const job of Array.isArray(jobs) ? jobs : []) {
        if (working.has(job.id)) continue;
        working.set(job.id, work(job));
      }
    } while (claimAgain && !stopped);
  }

  function claimSoon() {
    if (stopped) return;
    if (claiming) {
      claimAgain = true;
      return;
    }
    claiming = claimRound().finally(() => {
      claiming = null;
    });
  }

  async function seen() {
    try {
      const rows = await call('runner_seen', { p_runner_id: runnerId });
      return rows;
    } catch (error) {
      backendFailed('marking the runner seen', error);
      return null;
    }
  }

  async function keepSessionFresh() {
    if (!session.needsRefresh()) return;
    try {
      await session.refresh();
      backendAnswered();
    } catch (error) {
      backendFailed('renewing the session', error);
    }
  }

  const feed = startJobFeed({
    session,
    onChange: (type, record) => {
      if (type !== 'DELETE' && record?.status === 'pending') claimSoon();
    },
    onJoined: () => {
      if (feedDown) log('listening for jobs');
      feedDown = false;
      claimSoon(); // what came meanwhile
    },
    onLost: (why) => {
      if (!feedDown) log(`${why}; joining again`);
      feedDown = true;
    },
  });
  const timers = [
    setInterval(claimSoon, timing.catchUpMs),
    setInterval(seen, timing.seenMs),
    setInterval(keepSessionFresh, 30_000),
  ];

  const ready = seen().then((rows) => {
    if (rows) log(`runner ${runnerId} serves ${rows.length} space${rows.length === 1 ? '' : 's'}`);
    claimSoon();
  });

  return {
    ready,
    async stop() {
      stopped = true;
      feed.stop();
      for (const timer of timers) clearInterval(timer);
      await claiming;
    },
    get working() {
      return working.size;
    },
  };
}
