// Starts the CRM stand-in on a fresh database of its own: `crm/main.ts`, on VELL_CRM_PORT
// (default 54331). Prints its address, public key and account.
import { mkdirSync, writeFileSync } from 'node:fs';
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
console.log(`crm public key: ${projectKeys(config.secrets.jwt_secret).anon}`);
console.log(`crm account: ${account.email} (password: VELL_CRM_PASSWORD or ${join(config.data_dir, 'crm-account.json')})`);
for (const signal of ['SIGTERM', 'SIGINT'] as const) process.on(signal, () => { void crm.close().then(() => process.exit(0)); });
