// The reference of a fan-out run: a bare relay that forwards every NOTIFY payload to every
// socket connected to it, judging nothing.
import { createRequire } from 'node:module';
import { parentPort, workerData } from 'node:worker_threads';

const { backendRoot, db } = workerData;
const require = createRequire(`${backendRoot}/package.json`);
const pg = require('pg');
const { WebSocketServer } = require('ws');

const listener = new pg.Client(db);
await listener.connect();
await listener.query('listen bench_fanout');
const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
await new Promise((r) => server.once('listening', r));
listener.on('notification', (n) => { for (const ws of server.clients) ws.send(n.payload); });
parentPort.postMessage({ port: server.address().port });
parentPort.on('message', async (m) => {
  if (m !== 'stop') return;
  server.close();
  await listener.end();
  parentPort.postMessage({ stopped: true });
});
