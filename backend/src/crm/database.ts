// The CRM stand-in's database: made afresh from crm/schema.sql and crm/seed.sql, with one CRM
// account whose password is a setting (VELL_CRM_PASSWORD) or made once into the data folder.
import { createHmac, randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import pg from 'pg';
import { backendRoot, type Config } from '../config.ts';

export const crmDatabase = (config: Config) => `${config.db_name}_crm`;
export const crmCompany = 'c1000000-0000-4000-8000-000000000001';

// CRM tokens are signed apart from the back end's, so neither is taken for the other.
export const crmSecret = (config: Config) => createHmac('sha256', config.secrets.jwt_secret).update('crm tokens').digest('base64url');

export function hashPassword(password: string): string {
  const salt = randomBytes(16);
  return `scrypt$${salt.toString('base64')}$${scryptSync(password, salt, 32).toString('base64')}`;
}

export function passwordMatches(password: string, stored: string): boolean {
  const [kind, salt, hash] = stored.split('$');
  if (kind !== 'scrypt' || !salt || !hash) return false;
  const want = Buffer.from(hash, 'base64');
  const got = scryptSync(password, Buffer.from(salt, 'base64'), want.length);
  return timingSafeEqual(got, want);
}

export interface CrmAccount { email: string; password: string }

export function crmAccount(config: Config, env: NodeJS.ProcessEnv = process.env): CrmAccount {
  const email = env.VELL_CRM_EMAIL || 'crm@vell.test';
  if (env.VELL_CRM_PASSWORD) return { email, password: env.VELL_CRM_PASSWORD };
  const file = join(config.data_dir, 'crm-account.json');
  if (existsSync(file)) return { email, password: (JSON.parse(readFileSync(file, 'utf8')) as CrmAccount).password };
  const password = randomBytes(18).toString('base64url');
  writeFileSync(file, JSON.stringify({ email, password }, null, 2), { mode: 0o600 });
  chmodSync(file, 0o600);
  return { email, password };
}

export async function freshCrmDatabase(config: Config, account: CrmAccount): Promise<string> {
  const name = crmDatabase(config);
  if (!/^[a-z_][a-z0-9_]*$/.test(name)) throw new Error(`not a database name: ${name}`);
  const connect = async (database: string) => {
    const c = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'postgres',
      password: config.secrets.db_superuser_password, application_name: 'vell-crm-setup' });
    await c.connect();
    return c;
  };
  const admin = await connect('postgres');
  try {
    await admin.query(`drop database if exists "${name}" with (force)`);
    await admin.query(`create database "${name}"`);
  } finally {
    await admin.end();
  }
  const db = await connect(name);
  try {
    await db.query(readFileSync(join(backendRoot, 'crm', 'schema.sql'), 'utf8'));
    await db.query(readFileSync(join(backendRoot, 'crm', 'seed.sql'), 'utf8'));
    const user = await db.query<{ id: string }>('insert into crm_auth.users (email, password_hash) values ($1, $2) returning id',
      [account.email.toLowerCase(), hashPassword(account.password)]);
    await db.query('insert into crm_auth.memberships (user_id, company_id) values ($1, $2)', [user.rows[0].id, crmCompany]);
  } finally {
    await db.end();
  }
  return name;
}
