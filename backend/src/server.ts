// The gateway: one HTTP server that hands each request to the service owning its prefix.
// Services are the folders below; one that is not there yet is simply not offered.
import { existsSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type pg from 'pg';
import type { Config } from './config.ts';
import { AccountGone, Busy, openPool } from './db.ts';
import { bodyLimits, corsHeaders, HttpError, preflightHeaders, sendJson, type Context } from './http.ts';
import { projectKeys } from './jwt.ts';
import type { Module } from './module.ts';

const serviceNames = ['rest', 'auth', 'realtime', 'storage', 'functions'];
const here = dirname(fileURLToPath(import.meta.url));

async function loadModules(): Promise<Module[]> {
  const modules: Module[] = [];
  for (const name of serviceNames) {
    const file = join(here, name, 'index.ts');
    if (!existsSync(file)) continue;
    const mod = (await import(file)) as { default: Module };
    modules.push(mod.default);
  }
  return modules;
}

export interface Gateway {
  server: Server;
  pool: pg.Pool;
  ctx: Context;
  close(): Promise<void>;
}

export async function startGateway(config: Config): Promise<Gateway> {
  bodyLimits.maxBytes = config.rest_body_max_bytes;
  bodyLimits.maxDepth = config.rest_json_max_depth;
  const pool = openPool(config);
  const ctx: Context = { config, pool, keys: projectKeys(config.secrets.jwt_secret) };
  const modules = await loadModules();
  for (const m of modules) await m.start?.(ctx);
  const route = (path: string) => modules.find((m) => path === m.prefix || path.startsWith(m.prefix + '/'));

  const server = createServer(async (req, res) => {
    const preflight = req.method === 'OPTIONS';
    for (const [k, v] of Object.entries(corsHeaders(config, req))) if (preflight || !preflightHeaders.has(k)) res.setHeader(k, v);
    const url = new URL(req.url ?? '/', 'http://gateway.invalid');
    try {
      if (preflight) {
        res.writeHead(204);
        res.end();
        return;
      }
      if (url.pathname === '/health') return sendJson(res, 200, { ok: true });
      const mod = route(url.pathname);
      if (!mod) return sendJson(res, 404, { message: 'no route matched with those values' });
      await mod.handle(req, res, url, ctx);
    } catch (err) {
      if (err instanceof HttpError) return sendJson(res, err.status, err.body, err.headers);
      if (err instanceof Busy) return sendJson(res, 503, { code: 'PGRST003', message: err.message, details: null, hint: null }, { 'Retry-After': '1' });
      if (err instanceof AccountGone) return sendJson(res, 401, { code: 'PGRST301', message: err.message, details: null, hint: null });
      // A statement cut short by its time limit, wherever it ran (storage, sign-in, functions).
      if ((err as { code?: unknown }).code === '57014') {
        return sendJson(res, 503, { code: '57014', message: 'the request took too long and was stopped: try again', details: null, hint: null });
      }
      console.error(`${req.method} ${url.pathname}:`, err);
      sendJson(res, 500, { code: 'PGRST000', message: 'internal error of the gateway', details: null, hint: null });
    }
  });
  server.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url ?? '/', 'http://gateway.invalid');
    const mod = route(url.pathname);
    if (!mod?.upgrade) return socket.destroy();
    mod.upgrade(req, socket, head, url, ctx);
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(config.gateway_port, config.gateway_host, () => resolve());
  });
  // Asked for port 0, the system chose one: a public address naming port 0 names it too.
  const bound = server.address();
  if (config.gateway_port === 0 && typeof bound === 'object' && bound) {
    const publicUrl = new URL(config.public_url);
    if (publicUrl.port === '0') {
      publicUrl.port = String(bound.port);
      config.public_url = publicUrl.origin;
    }
  }
  return {
    server,
    pool,
    ctx,
    async close() {
      const closed = new Promise<void>((resolve) => server.close(() => resolve()));
      server.closeAllConnections();
      // The services end their own sockets (realtime's upgraded ones), which the close waits for.
      for (const m of modules) await m.stop?.();
      await closed;
      await pool.end();
    },
  };
}
