// The back end's settings: config/settings.json, overridden by VELL_* environment variables.
// Secrets (the token-signing secret and the database passwords) are generated once into the
// data folder, never built in; `jwt_secret` in the settings or VELL_JWT_SECRET replaces the
// generated one, for a deployment that must share it.
import { randomBytes } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const backendRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

export interface Settings {
  gateway_host: string;
  gateway_port: number;
  db_host: string;
  db_port: number;
  db_name: string;
  public_url: string;
  cors_origins: string;
  auth_token_life_seconds: number;
  auth_code_life_seconds: number;
  auth_resend_interval_seconds: number;
  auth_refresh_reuse_seconds: number;
  auth_phone_enabled: boolean;
  jwt_secret: string | null;
  // Server functions: where invitation links point, the Notion API, and the CRM the relay
  // reads with its own account (address, public key, e-mail, password; empty: no relay).
  invitation_link_base: string;
  notion_api_url: string;
  crm_url: string;
  crm_anon_key: string;
  // The CRM's sign-in page that the relay hands out (the page opens only an https one);
  // empty: the CRM address followed by "/sign-in".
  crm_sign_in_url: string;
  // Limits on what one caller can hold or try (backend/README.md, "Limits").
  db_pool_size: number;
  db_pool_wait_ms: number;
  db_statement_timeout_ms: number;
  db_connections_per_caller: number;
  rest_body_max_bytes: number;
  rest_json_max_depth: number;
  rest_pattern_max_length: number;
  rest_pattern_max_wildcards: number;
  auth_code_attempts: number;
  auth_address_attempts_per_hour: number;
  auth_client_attempts_per_minute: number;
  storage_upload_max_bytes: number;
  realtime_frame_max_bytes: number;
  realtime_channels_per_socket: number;
  realtime_channels_per_user: number;
  realtime_joins_per_second: number;
  realtime_frames_per_second: number;
  realtime_workers: number;
  public_chat_per_minute: number;
}

export interface Secrets {
  jwt_secret: string;
  db_superuser_password: string;
  db_authenticator_password: string;
}

export interface Config extends Settings {
  data_dir: string;
  outbox_file: string;
  secrets: Secrets;
}

function fromEnv(defaults: Settings, env: NodeJS.ProcessEnv): Settings {
  const out: Record<string, unknown> = { ...defaults };
  for (const [key, value] of Object.entries(defaults)) {
    const raw = env[`VELL_${key.toUpperCase()}`];
    if (raw === undefined) continue;
    if (typeof value === 'number') {
      const n = Number(raw);
      if (!Number.isFinite(n)) throw new Error(`VELL_${key.toUpperCase()} is not a number: ${raw}`);
      out[key] = n;
    } else if (typeof value === 'boolean') out[key] = raw === 'true' || raw === '1';
    else out[key] = raw;
  }
  return out as unknown as Settings;
}

export function dataDir(env: NodeJS.ProcessEnv = process.env): string {
  return resolve(env.VELL_DATA_DIR ?? join(backendRoot, '.data'));
}

// Written once with fresh random values; readable only by the owner.
export function loadSecrets(dir: string): Secrets {
  const file = join(dir, 'secrets.json');
  if (existsSync(file)) return JSON.parse(readFileSync(file, 'utf8')) as Secrets;
  mkdirSync(dir, { recursive: true });
  const secrets: Secrets = {
    jwt_secret: randomBytes(32).toString('base64url'),
    db_superuser_password: randomBytes(24).toString('hex'),
    db_authenticator_password: randomBytes(24).toString('hex'),
  };
  writeFileSync(file, JSON.stringify(secrets, null, 2), { mode: 0o600 });
  chmodSync(file, 0o600);
  return secrets;
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): Config {
  const defaults = JSON.parse(readFileSync(join(backendRoot, 'config', 'settings.json'), 'utf8')) as Settings;
  const settings = fromEnv(defaults, env);
  const dir = dataDir(env);
  const secrets = loadSecrets(dir);
  if (settings.jwt_secret) secrets.jwt_secret = settings.jwt_secret;
  if (!/^[a-z_][a-z0-9_]*$/.test(settings.db_name)) throw new Error(`not a database name: ${settings.db_name}`);
  return { ...settings, data_dir: dir, outbox_file: env.VELL_OUTBOX_FILE ?? join(dir, 'outbox.jsonl'), secrets };
}
