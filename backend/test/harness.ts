// Starts a gateway of its own on a fresh database for one test file, and signs people in
// with the real client library through the outbox.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { backendRoot, loadConfig } from '../src/config.ts';
import { projectKeys } from '../src/jwt.ts';
import { migrate } from '../src/migrate.ts';
import seededIds from '../seed/ids.json' with { type: 'json' };

// The seeded rows' ids, named once beside the seed for every test that reads them.
export const ids = seededIds;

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

// The gateway binds port 0 and says which port it got on its first line: no port is picked
// here and given up before the gateway takes it, so no other process can take it meanwhile.
function listeningPort(child: ChildProcess): Promise<number> {
  return new Promise((resolve, reject) => {
    let text = '';
    const onData = (chunk: Buffer) => {
      text += chunk.toString();
      const port = /gateway listening on http:\/\/[^\s:]+:(\d+)/.exec(text)?.[1];
      if (port) {
        child.stdout!.off('data', onData);
        child.stdout!.resume(); // later lines are not read, and must never fill the pipe
        resolve(Number(port));
      }
    };
    child.stdout!.on('data', onData);
    child.once('exit', (code) => reject(new Error(`the gateway exited (${code}) before listening`)));
  });
}

export interface StartOptions { without?: string[]; env?: Record<string, string> }

export async function startBackend(database: string, options: StartOptions = {}): Promise<Backend> {
  const config = loadConfig();
  await migrate(config, { database, without: options.without, seed: true, fresh: true });
  const outboxFile = join(mkdtempSync(join(tmpdir(), 'vell-outbox-')), 'outbox.jsonl');
  // The gateway as a process of its own, so a test can take it down and bring it back. The
  // first start binds port 0 and reads the port it got; a restart comes back on that port, as
  // the clients of the test keep its address.
  let url = '';
  const startGateway = async (port: number): Promise<ChildProcess> => {
    const child = spawn(join(backendRoot, 'node_modules/.bin/tsx'), [join(backendRoot, 'src/main.ts')], {
      env: { ...process.env, VELL_DB_NAME: database, VELL_GATEWAY_PORT: String(port), VELL_PUBLIC_URL: `http://127.0.0.1:${port}`,
        VELL_AUTH_RESEND_INTERVAL_SECONDS: '0', VELL_OUTBOX_FILE: outboxFile, ...options.env },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    url = `http://127.0.0.1:${await listeningPort(child)}`;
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
  let child = await startGateway(0);
  const port = Number(new URL(url).port);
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
      child = await startGateway(port);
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
