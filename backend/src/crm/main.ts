// Starts the CRM stand-in on a fresh database of its own: `crm/main.ts`, on VELL_CRM_PORT
// (default 54331), and over https on VELL_CRM_HTTPS_PORT (default 54332) when VELL_CRM_TLS_CERT
// and VELL_CRM_TLS_KEY name a certificate and its key. Prints its addresses, public key and account.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { loadConfig } from '../config.ts';
import { projectKeys } from '../jwt.ts';
import { crmAccount, crmDatabase, freshCrmDatabase } from './database.ts';
import { startCrm } from './server.ts';

const config = loadConfig();
const port = Number(process.env.VELL_CRM_PORT ?? 54331);
const account = crmAccount(config);
const database = await freshCrmDatabase(config, account);
// The invoice of the seed has its PDF.
const pdf = join(config.data_dir, 'storage', crmDatabase(config), 'attachments', 'documents',
  'c5000000-0000-4000-8000-000000000001', 'INV-2026-001.pdf');
mkdirSync(dirname(pdf), { recursive: true });
writeFileSync(pdf, '%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n');
const crm = await startCrm(config, database, port);
console.log(`crm stand-in: http://${config.gateway_host}:${port} (database ${database})`);
const [cert, key] = [process.env.VELL_CRM_TLS_CERT, process.env.VELL_CRM_TLS_KEY];
const secure = cert && key
  ? await startCrm(config, database, Number(process.env.VELL_CRM_HTTPS_PORT ?? 54332), { cert: readFileSync(cert), key: readFileSync(key) })
  : null;
if (secure) console.log(`crm stand-in over https: https://${config.gateway_host}:${(secure.server.address() as { port: number }).port}`);
console.log(`crm public key: ${projectKeys(config.secrets.jwt_secret).anon}`);
console.log(`crm account: ${account.email} (password: VELL_CRM_PASSWORD or ${join(config.data_dir, 'crm-account.json')})`);
for (const signal of ['SIGTERM', 'SIGINT'] as const) process.on(signal, () => { void Promise.all([crm.close(), secure?.close()]).then(() => process.exit(0)); });
