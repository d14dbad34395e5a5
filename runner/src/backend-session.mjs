// The runner's own session on the back end, paired through runner.json: refreshed with the
// stored refresh token, each new refresh token written back at once (the back end accepts a
// token only once), and the remote procedures called with the access token.
import { readSettings, storedPairing } from './settings-document.mjs';
import { updateSettings } from './settings-lock.mjs';

const EARLY_REFRESH_MS = 90_000;

// Why a call to the back end failed: `unreachable` (no answer), `refused` (the session is no
// longer accepted: pair again), or `error` (the back end's refusal of this call, with its text).
export class BackendError extends Error {
  constructor(kind, message, code = null) {
    super(message);
    this.kind = kind;
    this.code = code;
  }
}

function detailOf(error, limitMs) {
  const cause = error.cause;
  if (cause?.code) return cause.code;
  return error.name === 'TimeoutError' ? `no answer within ${Math.round(limitMs / 1000)} s` : error.message;
}

async function send(url, init, limitMs) {
  let response;
  try {
    response = await fetch(url, { ...init, signal: AbortSignal.timeout(limitMs) });
  } catch (error) {
    throw new BackendError('unreachable', `the back end at ${new URL(url).origin} cannot be reached (${detailOf(error, limitMs)})`);
  }
  const text = await response.text().catch(() => '');
  let body = null;
  try {
    body = text === '' ? null : JSON.parse(text);
  } catch {
    body = null;
  }
  // A gateway between us and a back end that is down answers 502/503/504.
  if (response.status >= 502 && response.status <= 504) {
    throw new BackendError('unreachable', `the back end at ${new URL(url).origin} is not answering (HTTP ${response.status})`);
  }
  return { status: response.status, body };
}

const messageOf = (body, status) =>
  (body && (body.message ?? body.msg ?? body.error_description ?? body.error)) || `HTTP ${status}`;

export class BackendSession {
  // `requestMs`: the limit of one request (the program waits 30 s at most for a registration).
  constructor(pairing, { requestMs = 15_000 } = {}) {
    this.requestMs = requestMs;
    this.adopt(pairing);
    this.accessToken = null;
    this.expiresAt = 0;
    this.listeners = new Set();
  }

  adopt(pairing) {
    this.url = pairing.url.replace(/\/+$/, '');
    this.anonKey = typeof pairing.anonKey === 'string' ? pairing.anonKey : '';
    this.refreshToken = pairing.refreshToken;
    this.userId = pairing.userId;
  }

  onToken(listener) {
    this.listeners.add(listener);
  }

  // A new access token. The token kept in runner.json wins over ours when it changed (the
  // device was paired again, or another runner process refreshed first).
  async refresh() {
    const stored = storedPairing(readSettings());
    if (stored === null) throw new BackendError('refused', 'this device is no longer paired: pair it in Settings, Devices');
    if (stored.refreshToken !== this.refreshToken) this.adopt(stored);
    const used = this.refreshToken;
    const { status, body } = await send(`${this.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST',
      headers: { apikey: this.anonKey, 'content-type': 'application/json' },
      body: JSON.stringify({ refresh_token: used }),
    }, this.requestMs);
    if (status >= 400 && status < 500) {
      throw new BackendError('refused', `the back end refused this device's session (${messageOf(body, status)}): pair it again in Settings, Devices`);
    }
    if (status !== 200 || typeof body?.access_token !== 'string' || typeof body.refresh_token !== 'string') {
      throw new BackendError('error', `the back end's sign-in service answered HTTP ${status}`);
    }
    this.accessToken = body.access_token;
    this.expiresAt = Date.now() + Number(body.expires_in ?? 3600) * 1000;
    this.refreshToken = body.refresh_token;
    if (typeof body.user?.id === 'string') this.userId = body.user.id;
    // Written back only over the token we used: a pairing made meanwhile is kept.
    await updateSettings((document) => {
      if (document.get('refresh_token') !== used) return false;
      document.set('refresh_token', body.refresh_token);
      return true;
    });
    for (const listener of this.listeners) listener(this.accessToken);
    return this.accessToken;
  }

  needsRefresh() {
    return this.accessToken === null || Date.now() > this.expiresAt - EARLY_REFRESH_MS;
  }

  async token() {
    if (this.needsRefresh()) await this.refresh();
    return this.accessToken;
  }

  // A remote procedure with named arguments; answers its data. A 401 refreshes once.
  async rpc(name, args) {
    for (let attempt = 0; ; attempt++) {
      const token = await this.token();
      const { status, body } = await send(`${this.url}/rest/v1/rpc/${name}`, {
        method: 'POST',
        headers: { apikey: this.anonKey, authorization: `Bearer ${token}`, 'content-type': 'application/json' },
        body: JSON.stringify(args),
      }, this.requestMs);
      if (status === 401 && attempt === 0) {
        this.accessToken = null;
        continue;
      }
      if (status >= 200 && status < 300) return body;
      throw new BackendError('error', messageOf(body, status), body?.code ?? null);
    }
  }
}
