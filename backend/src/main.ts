// Starts the gateway with the settings of this machine and stops it cleanly on a signal.
import { loadConfig } from './config.ts';
import { startGateway } from './server.ts';

const config = loadConfig();
const gateway = await startGateway(config);
const address = gateway.server.address();
const port = typeof address === 'object' && address ? address.port : config.gateway_port;
console.log(`gateway listening on http://${config.gateway_host}:${port} (database ${config.db_name})`);

let stopping = false;
for (const signal of ['SIGTERM', 'SIGINT'] as const) {
  process.on(signal, async () => {
    if (stopping) return;
    stopping = true;
    await gateway.close().catch((err) => console.error('stop:', err));
    process.exit(0);
  });
}
