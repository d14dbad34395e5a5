// Starts a gateway of its own on a fresh database for one test file, and signs people in
// with the real client library through the outbox.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { backendRoot, loadConfig } from '../src/config.ts';
import { projectKeys } from '../src/jwt.ts';
import { migrate } from '../src/migrate.ts';

export const ids = {
  owner: '00000000-0000-4000-8000-000000000001',
  admin: '00000000-0000-4000-8000-000000000002',
  member: '00000000-0000-4000-8000-000000000003',
  guest: '00000000-0000-4000-8000-000000000004',
  outsider: '00000000-0000-4000-8000-000000000005',
  space: '10000000-0000-4000-8000-000000000001',
  elsewhere: '10000000-0000-4000-8000-000000000002',
  ada: '20000000-0000-4000-8000-000000000001',
  bruno: '20000000-0000-4000-8000-000000000002',
  zed: '20000000-0000-4000-8000-000000000003',
  home: '40000000-0000-4000-8000-000000000001',
  projects: '40000000-0000-4000-8000-000000000002',
  adaDirect: '40000000-0000-4000-8000-000000000003',
  memberDirect: '40000000-0000-4000-8000-000000000004',
  website: '40000000-0000-4000-8000-000000000005',
  elsewhereHome: '40000000-0000-4000-8000-000000000006',
  sales: '40000000-0000-4000-8000-000000000007',
  welcome: '60000000-0000-4000-8000-000000000001',
  replyDraft: '60000000-0000-4000-8000-000000000010',
  accessCard: '60000000-0000-4000-8000-000000000007',
  privateWord: '60000000-0000-4000-8000-000000000014',
  elsewhereMessage: '60000000-0000-4000-8000-000000000016',
  quoteAsked: '60000000-0000-4000-8000-000000000017',
  proposal: '60000000-0000-4000-8000-000000000018',
  memberQuestion: '60000000-0000-4000-8000-000000000019',
  heldDraft: '60000000-0000-4000-8000-000000000022',
  watchCard: '60000000-0000-4000-8000-000000000023',
  artifactCard: '60000000-0000-4000-8000-000000000024',
  pageCard: '60000000-0000-4000-8000-000000000026',
  voice: '50000000-0000-4000-8000-000000000001',
  invoices: '70000000-0000-4000-8000-000000000001',
  bank: '70000000-0000-4000-8000-000000000002',
};

export const emails = {
  owner: 'owner@vell.test', admin: 'admin@vell.test', member: 'member@vell.test',
  guest: 'guest@vell.test', outsider: 'outsider@vell.test',
};
export type Who = keyof typeof emails;

export interface Backend {
  url: string;
  anon: string;
  service: string;
  stop(): Promise<void>;
  restart(downMs?: number): Promise<void>;
  client(): SupabaseClient;
  admin(): SupabaseClient;
  outbox(to: string): Promise<{ code?: string; channel: string }[]>;
  signIn(who: Who | string): Promise<SupabaseClient>;
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

export interface StartOptions { without?: string[]; env?: Record<string, string> }

export async function startBackend(database: string, options: StartOptions = {}): Promise<Backend> {
  const config = loadConfig();
  await migrate(config, { database, without: options.without, seed: true, fresh: true });
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const outboxFile = join(mkdtempSync(join(tmpdir(), 'vell-outbox-')), 'outbox.jsonl');
  // The gateway as a process of its own, so a test can take it down and bring it back.
  const startGateway = async (): Promise<ChildProcess> => {
    const child = spawn(join(backendRoot, 'node_modules/.bin/tsx'), [join(backendRoot, 'src/main.ts')], {
      env: { ...process.env, VELL_DB_NAME: database, VELL_GATEWAY_PORT: String(port), VELL_PUBLIC_URL: url,
        VELL_AUTH_RESEND_INTERVAL_SECONDS: '0', VELL_OUTBOX_FILE: outboxFile, ...options.env },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(`${url}/health`)).ok) break;
      } catch { /* not yet */ }
      if (i > 150 || child.exitCode !== null) throw new Error(`the gateway for ${database} did not start`);
      await new Promise((r) => setTimeout(r, 100));
    }
    return child;
  };
  const stopGateway = async (child: ChildProcess) => {
    child.kill('SIGTERM');
    await new Promise((r) => (child.exitCode !== null ? r(null) : child.once('exit', r)));
  };
  let child = await startGateway();
  const keys = projectKeys(config.secrets.jwt_secret);
  const make = (key: string) => createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
    db: { retry: false } as never,
  });
  const backend: Backend = {
    url, anon: keys.anon, service: keys.service,
    async stop() { await stopGateway(child); },
    async restart(downMs = 0) {
      await stopGateway(child);
      await new Promise((r) => setTimeout(r, downMs));
      child = await startGateway();
    },
    client: () => make(keys.anon),
    admin: () => make(keys.service),
    async outbox(to: string) {
      const r = await fetch(`${url}/auth/v1/outbox?to=${encodeURIComponent(to)}`,
        { headers: { apikey: keys.service, Authorization: `Bearer ${keys.service}` } });
      if (!r.ok) throw new Error(`outbox: ${r.status}`);
      return r.json();
    },
    async signIn(who: Who | string) {
      const email = (emails as Record<string, string>)[who] ?? who;
      const client = make(keys.anon);
      const sent = await client.auth.signInWithOtp({ email });
      if (sent.error) throw sent.error;
      const messages = await backend.outbox(email);
      const code = messages.at(-1)?.code;
      const { error } = await client.auth.verifyOtp({ email, token: code!, type: 'email' });
      if (error) throw error;
      return client;
    },
  };
  return backend;
}

// Rows of an answer, or the error's code.
export async function rowsOrCode<T>(q: PromiseLike<{ data: T | null; error: { code?: string } | null }>): Promise<T | string> {
  const { data, error } = await q;
  if (error) return error.code ?? 'no code';
  return data as T;
}
