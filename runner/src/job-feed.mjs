// The realtime feed of job changes the runner's person may see (the jobs routed to this
// device): one channel over the back end's realtime socket (Phoenix protocol, version 2.0.0),
// rejoined after every drop with a growing pause. Each (re)join is reported, so the runner
// reads what it may have missed meanwhile.
const HEARTBEAT_MS = 25_000;
const JOIN_TIMEOUT_MS = 10_000;
const TOPIC = 'realtime:runner-jobs';

async function socketClass() {
  if (typeof globalThis.WebSocket === 'function') return globalThis.WebSocket;
  return (await import('ws')).default;
}

export function startJobFeed({ session, onChange, onJoined, onLost, retryMs = [1000, 2000, 5000, 10_000, 30_000] }) {
  let socket = null;
  let stopped = false;
  let failures = 0;
  let ref = 0;
  let joinRef = null;
  let heartbeat = null;
  let joinTimer = null;
  let retryTimer = null;

  const nextRef = () => String(++ref);
  const send = (frame) => {
    if (socket?.readyState === 1) socket.send(JSON.stringify(frame));
  };

  function drop(why) {
    clearInterval(heartbeat);
    clearTimeout(joinTimer);
    const was = socket;
    socket = null;
    joinRef = null;
    try {
      was?.close();
    } catch {
      // already closed
    }
    if (stopped) return;
    onLost(why);
    const wait = retryMs[Math.min(failures, retryMs.length - 1)];
    failures += 1;
    retryTimer = setTimeout(connect, wait);
  }

  async function connect() {
    if (stopped) return;
    let token;
    try {
      token = await session.token();
    } catch (error) {
      return drop(error.message);
    }
    let ws;
    try {
      const Socket = await socketClass();
      const address = new URL(`${session.url}/realtime/v1/websocket`);
      address.protocol = address.protocol === 'https:' ? 'wss:' : 'ws:';
      address.searchParams.set('apikey', session.anonKey);
      address.searchParams.set('vsn', '2.0.0');
      ws = new Socket(address.href);
    } catch (error) {
      // Without a WebSocket (Node.js before 22 without the ws package) the catch-up reads remain.
      return drop(`realtime is not available (${error.message})`);
    }
    socket = ws;
    let lost = false;
    const lose = (why) => {
      if (lost || socket !== ws) return;
      lost = true;
      drop(why);
    };
    ws.onopen = () => {
      joinRef = nextRef();
      send([joinRef, joinRef, TOPIC, 'phx_join', {
        config: {
          broadcast: { ack: false, self: false }, presence: { key: '', enabled: false }, private: false,
          postgres_changes: [{ event: '*', schema: 'public', table: 'runner_jobs' }],
        },
        access_token: token,
      }]);
      joinTimer = setTimeout(() => lose('the realtime channel did not answer the join'), JOIN_TIMEOUT_MS);
      heartbeat = setInterval(() => send([null, nextRef(), 'phoenix', 'heartbeat', {}]), HEARTBEAT_MS);
    };
    ws.onmessage = (event) => {
      let frame;
      try {
        frame = JSON.parse(String(event.data));
      } catch {
        return;
      }
      if (!Array.isArray(frame) || frame.length !== 5) return;
      const [frameJoin, frameRef, topic, name, payload] = frame;
      if (topic !== TOPIC) return;
      if (name === 'phx_reply' && frameRef === joinRef && frameJoin === joinRef) {
        clearTimeout(joinTimer);
        if (payload?.status !== 'ok') return lose(`the realtime channel refused the join (${payload?.response?.reason ?? 'no reason'})`);
        failures = 0;
        onJoined();
      } else if (name === 'postgres_changes') {
        const data = payload?.data;
        if (data?.table === 'runner_jobs') onChange(data.type, data.record ?? null);
      } else if (name === 'phx_error' || name === 'phx_close') {
        lose('the realtime channel closed');
      } else if (name === 'system' && payload?.status === 'error') {
        lose(`the realtime channel stopped (${payload.message ?? 'no reason'})`);
      }
    };
    ws.onerror = () => lose('the realtime connection failed');
    ws.onclose = () => lose('the realtime connection closed');
  }

  // A new access token goes to the channel, as the back end stops a channel whose token expired.
  session.onToken((accessToken) => {
    if (joinRef !== null) send([joinRef, nextRef(), TOPIC, 'access_token', { access_token: accessToken }]);
  });

  connect();
  return {
    stop() {
      stopped = true;
      clearTimeout(retryTimer);
      drop('stopped');
    },
  };
}
