// One worker's share of the subscribers of a fan-out run: opens its sockets, joins, and notes
// when each numbered change arrives at each of them (milliseconds since the epoch, so the
// main thread can compare with its own clock). Plain WebSocket frames for the bare relay, the
// Phoenix protocol for the gateway.
import { createRequire } from 'node:module';
import { parentPort, workerData } from 'node:worker_threads';

const { backendRoot, url, kind, tokens, topic, binding } = workerData;
const WebSocket = createRequire(`${backendRoot}/package.json`)('ws');
const now = () => performance.timeOrigin + performance.now();
const arrivals = tokens.map(() => []); // per subscriber: [change number, arrival time]

function open(token, i) {
  return new Promise((joined, fail) => {
    const ws = new WebSocket(url);
    ws.on('error', fail);
    ws.on('message', (data) => {
      const text = data.toString();
      if (kind === 'bare') { arrivals[i].push([Number(text), now()]); return; }
      const [, ref, , event, payload] = JSON.parse(text);
      if (event === 'phx_reply' && ref === 'join') {
        return payload.status === 'ok' ? joined(ws) : fail(new Error(JSON.stringify(payload.response)));
      }
      if (event === 'postgres_changes') arrivals[i].push([Number(/^fan (\d+)$/.exec(payload.data.record.body)?.[1]), now()]);
    });
    ws.on('open', () => {
      if (kind === 'bare') return joined(ws);
      ws.send(JSON.stringify(['join', 'join', topic, 'phx_join', { access_token: token, config: { postgres_changes: [binding] } }]));
    });
  });
}

const sockets = [];
// A few joins at a time, within the gateway's join limits.
for (let i = 0; i < tokens.length; i += 20) {
  sockets.push(...await Promise.all(tokens.slice(i, i + 20).map((t, j) => open(t, i + j))));
}
parentPort.postMessage({ ready: true });
parentPort.on('message', (m) => {
  if (m !== 'report') return;
  for (const ws of sockets) ws.terminate();
  parentPort.postMessage({ arrivals });
});
