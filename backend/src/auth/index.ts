// Sign-in under /auth/v1: one-time codes by e-mail and text message, sessions with rotating
// refresh tokens, the current user and sign-out, answering as the hosted sign-in service does.
import { createHash, createHmac, randomBytes, randomInt, timingSafeEqual } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { runAs, type Db } from '../db.ts';
import { callerOf, HttpError, readJson, sendJson, type Caller, type Context } from '../http.ts';
import { signJwt } from '../jwt.ts';
import type { Module } from '../module.ts';
import { deliver, messagesTo } from './outbox.ts';

const apiVersion = { 'X-Supabase-Api-Version': '2024-01-01' };
const fail = (status: number, code: string, msg: string) =>
  new HttpError(status, { code, error_code: code, msg, message: msg }, apiVersion);

const invalidCode = () => fail(403, 'otp_expired', 'Token has expired or is invalid');
const sha256 = (text: string) => createHash('sha256').update(text).digest('hex');

interface UserRow {
  id: string; email: string | null; phone: string | null; phone_change: string | null;
  email_confirmed_at: Date | null; phone_confirmed_at: Date | null; last_sign_in_at: Date | null;
  raw_app_meta_data: Record<string, unknown>; raw_user_meta_data: Record<string, unknown>;
  created_at: Date; updated_at: Date;
}

const iso = (d: Date | null) => (d ? d.toISOString() : null);

function userJson(u: UserRow) {
  const providers = [u.email ? 'email' : null, u.phone ? 'phone' : null].filter(Boolean);
  return {
    id: u.id, aud: 'authenticated', role: 'authenticated',
    email: u.email ?? '', phone: u.phone ?? '',
    email_confirmed_at: iso(u.email_confirmed_at), phone_confirmed_at: iso(u.phone_confirmed_at),
    confirmed_at: iso(u.email_confirmed_at ?? u.phone_confirmed_at),
    new_phone: u.phone_change ?? undefined,
    last_sign_in_at: iso(u.last_sign_in_at),
    app_metadata: { provider: providers[0] ?? 'email', providers, ...u.raw_app_meta_data },
    user_metadata: u.raw_user_meta_data, identities: [],
    created_at: iso(u.created_at), updated_at: iso(u.updated_at), is_anonymous: false,
  };
}

function emailOf(value: unknown): string {
  const email = typeof value === 'string' ? value.trim().toLowerCase() : '';
  if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email) || email.length > 254) throw fail(400, 'validation_failed', 'Unable to validate email address: invalid format');
  return email;
}

// Phone numbers are kept as digits without "+", as the hosted service answers them.
function phoneOf(value: unknown): string {
  const phone = typeof value === 'string' ? value.replace(/[\s().-]/g, '').replace(/^\+/, '') : '';
  if (!/^[1-9]\d{5,14}$/.test(phone)) throw fail(400, 'validation_failed', 'Invalid phone number format (E.164 required)');
  return phone;
}

const asAdmin = <T>(ctx: Context, work: (db: Db) => Promise<T>) => runAs(ctx.pool, 'auth_admin', {}, work);

async function userBy(db: Db, column: 'id' | 'email' | 'phone' | 'phone_change', value: string): Promise<UserRow | undefined> {
  const sql = { id: 'id = $1', email: 'email = $1', phone: 'phone = $1', phone_change: 'phone_change = $1' }[column];
  return (await db.query(`select * from auth.users where ${sql}`, [value])).rows[0];
}

function codeHash(ctx: Context, channel: string, address: string, code: string): string {
  return createHmac('sha256', ctx.config.secrets.jwt_secret).update(`${channel}:${address}:${code}`).digest('hex');
}

// Only the latest code of an address is valid: a new one replaces the row.
async function sendCode(ctx: Context, db: Db, channel: 'email' | 'sms' | 'phone_change', address: string, userId: string) {
  const wait = ctx.config.auth_resend_interval_seconds;
  const last = (await db.query('select sent_at from auth.one_time_codes where channel = $1 and address = $2', [channel, address])).rows[0];
  if (last && wait > 0) {
    const left = Math.ceil(wait - (Date.now() - new Date(last.sent_at).getTime()) / 1000);
    if (left > 0) {
      throw fail(429, channel === 'email' ? 'over_email_send_rate_limit' : 'over_sms_send_rate_limit',
        `For security purposes, you can only request this after ${left} seconds.`);
    }
  }
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  await db.query(
    `insert into auth.one_time_codes (channel, address, user_id, code_hash, sent_at, expires_at)
     values ($1, $2, $3, $4, now(), now() + make_interval(secs => $5))
     on conflict (channel, address) do update set user_id = excluded.user_id, code_hash = excluded.code_hash,
       sent_at = excluded.sent_at, expires_at = excluded.expires_at`,
    [channel, address, userId, codeHash(ctx, channel, address, code), ctx.config.auth_code_life_seconds]);
  if (channel === 'email') {
    deliver(ctx.config.outbox_file, { channel: 'email', to: address, subject: 'Your sign-in code', code,
      text: `Your sign-in code for Vell is ${code}.` });
  } else {
    deliver(ctx.config.outbox_file, { channel: 'sms', to: address, subject: 'Vell code', code, text: `Your Vell code: ${code}` });
  }
}

async function issueSession(ctx: Context, db: Db, user: UserRow, sessionId?: string) {
  if (!sessionId) {
    sessionId = (await db.query('insert into auth.sessions (user_id) values ($1) returning id', [user.id])).rows[0].id as string;
  }
  const refresh = randomBytes(24).toString('base64url');
  await db.query('insert into auth.refresh_tokens (token_hash, session_id, user_id) values ($1, $2, $3)',
    [sha256(refresh), sessionId, user.id]);
  const now = Math.floor(Date.now() / 1000);
  const life = ctx.config.auth_token_life_seconds;
  const u = userJson(user);
  const access = signJwt({
    iss: `${ctx.config.public_url}/auth/v1`, sub: user.id, aud: 'authenticated', role: 'authenticated',
    exp: now + life, iat: now, email: user.email ?? '', phone: user.phone ?? '', session_id: sessionId,
    aal: 'aal1', amr: [{ method: 'otp', timestamp: now }], is_anonymous: false,
    app_metadata: u.app_metadata, user_metadata: u.user_metadata,
  }, ctx.config.secrets.jwt_secret);
  return { access_token: access, token_type: 'bearer', expires_in: life, expires_at: now + life, refresh_token: refresh, user: u };
}

type Handler = (ctx: Context, req: IncomingMessage, url: URL, caller: Caller) => Promise<[number, unknown]>;

const settings: Handler = async (ctx) => [200, {
  external: { email: true, phone: ctx.config.auth_phone_enabled, anonymous_users: false },
  disable_signup: false, mailer_autoconfirm: false, phone_autoconfirm: false, sms_provider: 'outbox',
  saml_enabled: false,
}];

const otp: Handler = async (ctx, req) => {
  const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
  const create = body.create_user !== false;
  const byPhone = body.phone !== undefined && body.email === undefined;
  if (byPhone && !ctx.config.auth_phone_enabled) throw fail(400, 'phone_provider_disabled', 'Unsupported phone provider');
  const address = byPhone ? phoneOf(body.phone) : emailOf(body.email);
  await asAdmin(ctx, async (db) => {
    let user = await userBy(db, byPhone ? 'phone' : 'email', address);
    if (!user) {
      if (!create) throw fail(422, 'otp_disabled', 'Signups not allowed for otp');
      user = (await db.query(`insert into auth.users (${byPhone ? 'phone' : 'email'}) values ($1) returning *`, [address])).rows[0];
    }
    await sendCode(ctx, db, byPhone ? 'sms' : 'email', address, user!.id);
  });
  return [200, byPhone ? { message_id: randomBytes(8).toString('hex') } : {}];
};

const channelOfType: Record<string, 'email' | 'sms' | 'phone_change'> = {
  email: 'email', magiclink: 'email', signup: 'email', sms: 'sms', phone_change: 'phone_change',
};

// Wrong codes are counted per address and per client address within a window; past the
// limit, no code is checked until the window ends, and the answer says how long to wait.
interface AttemptLimit { scope: 'address' | 'client'; key: string; limit: number; windowSeconds: number }

function attemptLimits(ctx: Context, req: IncomingMessage, channel: string, address: string): AttemptLimit[] {
  return [
    { scope: 'address', key: `${channel}:${address}`, limit: ctx.config.auth_address_attempts_per_hour, windowSeconds: 3600 },
    { scope: 'client', key: req.socket.remoteAddress ?? 'unknown', limit: ctx.config.auth_client_attempts_per_minute, windowSeconds: 60 },
  ];
}

async function checkAttempts(db: Db, limits: AttemptLimit[]): Promise<void> {
  for (const l of limits) {
    const row = (await db.query<{ failures: number; left: number }>(
      `select failures, ceil(extract(epoch from window_start + make_interval(secs => $3) - now()))::int as left
       from auth.attempts where scope = $1 and key = $2`, [l.scope, l.key, l.windowSeconds])).rows[0];
    if (row && row.left > 0 && row.failures >= l.limit) {
      throw fail(429, 'over_request_rate_limit', `For security purposes, you can only request this after ${row.left} seconds.`);
    }
  }
}

async function countFailure(db: Db, limits: AttemptLimit[]): Promise<void> {
  for (const l of limits) {
    await db.query(
      `insert into auth.attempts as a (scope, key, window_start, failures) values ($1, $2, now(), 1)
       on conflict (scope, key) do update set
         failures = case when a.window_start + make_interval(secs => $3) <= now() then 1 else a.failures + 1 end,
         window_start = case when a.window_start + make_interval(secs => $3) <= now() then now() else a.window_start end`,
      [l.scope, l.key, l.windowSeconds]);
  }
}

const verify: Handler = async (ctx, req) => {
  const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
  const channel = channelOfType[String(body.type)];
  if (!channel) throw fail(400, 'validation_failed', 'Verify requires a verification type');
  const address = channel === 'email' ? emailOf(body.email) : phoneOf(body.phone);
  const token = typeof body.token === 'string' ? body.token.trim() : '';
  const limits = attemptLimits(ctx, req, channel, address);
  // A wrong code is counted in a transaction of its own that commits before the answer.
  const answer = await asAdmin(ctx, async (db): Promise<[number, unknown] | 'wrong'> => {
    await checkAttempts(db, limits);
    const row = (await db.query(
      'select * from auth.one_time_codes where channel = $1 and address = $2 for update', [channel, address])).rows[0];
    const want = row ? Buffer.from(row.code_hash, 'hex') : Buffer.alloc(32);
    const got = Buffer.from(codeHash(ctx, channel, address, token), 'hex');
    if (!row || new Date(row.expires_at).getTime() < Date.now() || !timingSafeEqual(want, got)) {
      await countFailure(db, limits);
      // A code dies after a few wrong tries: a new one must be asked for.
      if (row && row.failed_attempts + 1 >= ctx.config.auth_code_attempts) {
        await db.query('delete from auth.one_time_codes where channel = $1 and address = $2', [channel, address]);
      } else if (row) {
        await db.query('update auth.one_time_codes set failed_attempts = failed_attempts + 1 where channel = $1 and address = $2',
          [channel, address]);
      }
      return 'wrong';
    }
    await db.query('delete from auth.one_time_codes where channel = $1 and address = $2', [channel, address]);
    await db.query("delete from auth.attempts where scope = 'address' and key = $1", [limits[0].key]);
    let user: UserRow;
    if (channel === 'phone_change') {
      const taken = await userBy(db, 'phone', address);
      if (taken && taken.id !== row.user_id) throw fail(422, 'phone_exists', 'A user with this phone number has already been registered');
      user = (await db.query(
        `update auth.users set phone = $2, phone_change = null, phone_confirmed_at = now(), last_sign_in_at = now(), updated_at = now()
         where id = $1 and phone_change = $2 returning *`, [row.user_id, address])).rows[0];
      if (!user) throw invalidCode();
    } else {
      const confirmed = channel === 'email' ? 'email_confirmed_at' : 'phone_confirmed_at';
      user = (await db.query(
        `update auth.users set ${confirmed} = coalesce(${confirmed}, now()), last_sign_in_at = now(), updated_at = now()
         where id = $1 returning *`, [row.user_id])).rows[0];
    }
    return [200, await issueSession(ctx, db, user)] as [number, unknown];
  });
  if (answer === 'wrong') throw invalidCode();
  return answer;
};

const token: Handler = async (ctx, req, url) => {
  if (url.searchParams.get('grant_type') !== 'refresh_token') {
    throw fail(400, 'unsupported_grant_type', 'Only the refresh_token grant is offered');
  }
  const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
  const given = typeof body.refresh_token === 'string' ? body.refresh_token : '';
  // The session's end on a reuse commits before the refusal is answered.
  const answer = await asAdmin(ctx, async (db): Promise<[number, unknown] | 'reused'> => {
    const row = (await db.query('select * from auth.refresh_tokens where token_hash = $1 for update', [sha256(given)])).rows[0];
    if (!row) throw fail(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
    if (row.revoked_at) {
      // Two windows may refresh with the same token at once; a late twin gets a fresh
      // token of the same session. A later reuse means a leaked token: the session ends.
      const age = (Date.now() - new Date(row.revoked_at).getTime()) / 1000;
      if (age > ctx.config.auth_refresh_reuse_seconds) {
        await db.query('delete from auth.sessions where id = $1', [row.session_id]);
        return 'reused';
      }
    } else {
      await db.query('update auth.refresh_tokens set revoked_at = now() where token_hash = $1', [row.token_hash]);
    }
    const user = await userBy(db, 'id', row.user_id);
    if (!user) throw fail(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
    return [200, await issueSession(ctx, db, user, row.session_id)] as [number, unknown];
  });
  if (answer === 'reused') throw fail(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
  return answer;
};

function signedIn(caller: Caller): string {
  if (caller.role !== 'authenticated' || typeof caller.claims.sub !== 'string') {
    throw fail(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
  }
  return caller.claims.sub;
}

const getUser: Handler = async (ctx, _req, _url, caller) => {
  const id = signedIn(caller);
  return asAdmin(ctx, async (db) => {
    const session = caller.claims.session_id;
    if (typeof session === 'string' && !(await db.query('select 1 from auth.sessions where id = $1', [session])).rowCount) {
      throw fail(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    }
    const user = await userBy(db, 'id', id);
    if (!user) throw fail(403, 'user_not_found', 'User from sub claim in JWT does not exist');
    return [200, userJson(user)] as [number, unknown];
  });
};

const putUser: Handler = async (ctx, req, _url, caller) => {
  const id = signedIn(caller);
  const body = ((await readJson(req)) ?? {}) as Record<string, unknown>;
  if (body.email !== undefined || body.password !== undefined) {
    throw fail(422, 'feature_not_offered', 'Only the phone number and the user data can change here');
  }
  return asAdmin(ctx, async (db) => {
    let user = await userBy(db, 'id', id);
    if (!user) throw fail(403, 'user_not_found', 'User from sub claim in JWT does not exist');
    if (body.data !== undefined) {
      if (typeof body.data !== 'object' || body.data === null) throw fail(400, 'validation_failed', 'data must be an object');
      user = (await db.query(`update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now()
        where id = $1 returning *`, [id, JSON.stringify(body.data)])).rows[0];
    }
    if (body.phone !== undefined) {
      if (!ctx.config.auth_phone_enabled) throw fail(400, 'phone_provider_disabled', 'Unsupported phone provider');
      const phone = phoneOf(body.phone);
      if (phone !== user!.phone) {
        const taken = await userBy(db, 'phone', phone);
        if (taken) throw fail(422, 'phone_exists', 'A user with this phone number has already been registered');
        user = (await db.query('update auth.users set phone_change = $2, updated_at = now() where id = $1 returning *', [id, phone])).rows[0];
        await sendCode(ctx, db, 'phone_change', phone, id);
      }
    }
    return [200, userJson(user!)] as [number, unknown];
  });
};

const logout: Handler = async (ctx, _req, url, caller) => {
  const id = signedIn(caller);
  const scope = url.searchParams.get('scope') ?? 'global';
  const session = typeof caller.claims.session_id === 'string' ? caller.claims.session_id : null;
  await asAdmin(ctx, async (db) => {
    if (scope === 'local') await db.query('delete from auth.sessions where id = $1 and user_id = $2', [session, id]);
    else if (scope === 'others') await db.query('delete from auth.sessions where user_id = $1 and id is distinct from $2', [id, session]);
    else await db.query('delete from auth.sessions where user_id = $1', [id]);
  });
  return [204, null];
};

// The outbox, for tests and developers: only with the service key.
const outbox: Handler = async (_ctx, _req, url, caller) => {
  if (caller.role !== 'service_role') throw fail(403, 'not_admin', 'The outbox needs the service key');
  return [200, messagesTo(url.searchParams.get('to') ?? undefined)];
};

const routes: Record<string, Handler> = {
  'GET /settings': settings, 'POST /otp': otp, 'POST /verify': verify, 'POST /token': token,
  'GET /user': getUser, 'PUT /user': putUser, 'POST /logout': logout, 'GET /outbox': outbox,
};

const authModule: Module = {
  prefix: '/auth/v1',
  async handle(req: IncomingMessage, res: ServerResponse, url: URL, ctx: Context) {
    const path = url.pathname.slice('/auth/v1'.length) || '/';
    const handler = routes[`${req.method === 'HEAD' ? 'GET' : req.method} ${path}`];
    if (!handler) throw fail(404, 'not_found', `no route ${req.method} ${path}`);
    let caller: Caller;
    try {
      caller = callerOf(ctx, req, url);
    } catch (err) {
      if (err instanceof HttpError && err.status === 401 && err.body.code === 'PGRST303') throw fail(403, 'bad_jwt', 'invalid JWT: token is expired');
      if (err instanceof HttpError && err.status === 401) throw fail(401, 'bad_jwt', String(err.body.message));
      throw err;
    }
    const [status, body] = await handler(ctx, req, url, caller);
    if (status === 204) {
      res.writeHead(204, apiVersion);
      res.end();
      return;
    }
    sendJson(res, status, body, apiVersion);
  },
};

export default authModule;
