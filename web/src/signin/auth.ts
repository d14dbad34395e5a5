import type { Session, User } from '@supabase/supabase-js';
import type { BackendClient } from '../backend/client';
import { BACKEND_KEY, BACKEND_URL } from '../backend/config';

export type SignInChannel = 'email' | 'phone';

/** The part of the back-end client that signing in uses. */
export type AuthClient = Pick<BackendClient, 'auth'>;

export interface SignedIn {
  session: Session | null;
  user: User | null;
}

let channelsAsked: Promise<SignInChannel[]> | null = null;

/** The channels the settings offer, or null when they could not be read. */
async function askChannels(url: string, key: string): Promise<SignInChannel[] | null> {
  try {
    const response = await fetch(`${url.replace(/\/+$/, '')}/auth/v1/settings`, { headers: { apikey: key } });
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const settings: unknown = await response.json();
    const external = (settings as { external?: { phone?: unknown } } | null)?.external;
    return external?.phone === true ? ['phone', 'email'] : ['email'];
  } catch (error) {
    console.warn('sign-in settings', error);
    return null;
  }
}

/**
 * Which channels the back end offers, asked once per page; a failure offers e-mail only and is
 * not kept, so the next call (the form asks again when the page comes back online) asks again.
 */
export function signInChannels(url = BACKEND_URL, key = BACKEND_KEY): Promise<SignInChannel[]> {
  if (channelsAsked) return channelsAsked;
  const asked: Promise<SignInChannel[]> = askChannels(url, key).then((offered): SignInChannel[] => {
    if (!offered && channelsAsked === asked) channelsAsked = null;
    return offered ?? ['email'];
  });
  channelsAsked = asked;
  return asked;
}

/** Forgets the answer of `signInChannels` (for tests). */
export function forgetSignInChannels(): void {
  channelsAsked = null;
}

export function normalizePhone(phone: string): string {
  return phone.replace(/[\s.()-]/g, '');
}

function passOn<T>(answer: { data: T; error: unknown }): T {
  if (answer.error) throw answer.error;
  return answer.data;
}

/** Sends a one-time code. A phone number never creates an account. */
export async function sendSignInCode(client: AuthClient, channel: SignInChannel, address: string, allowNewAccounts: boolean): Promise<void> {
  if (channel === 'phone') {
    passOn(await client.auth.signInWithOtp({ phone: normalizePhone(address), options: { shouldCreateUser: false } }));
  } else {
    passOn(await client.auth.signInWithOtp({ email: address.trim(), options: { shouldCreateUser: allowNewAccounts } }));
  }
}

export async function verifySignInCode(client: AuthClient, channel: SignInChannel, address: string, code: string): Promise<SignedIn> {
  const answer =
    channel === 'phone'
      ? await client.auth.verifyOtp({ phone: normalizePhone(address), token: code.trim(), type: 'sms' })
      : await client.auth.verifyOtp({ email: address.trim(), token: code.trim(), type: 'email' });
  const data = passOn(answer);
  return { session: data.session, user: data.user };
}

/** Asks the back end to move the account to a new number; it sends a code there. */
export async function requestPhoneChange(client: AuthClient, phone: string): Promise<void> {
  const { error } = await client.auth.updateUser({ phone: normalizePhone(phone) });
  if (error) throw error;
}

export async function confirmPhoneChange(client: AuthClient, phone: string, code: string): Promise<SignedIn> {
  const data = passOn(await client.auth.verifyOtp({ phone: normalizePhone(phone), token: code.trim(), type: 'phone_change' }));
  return { session: data.session, user: data.user };
}

/** The text a form shows for a failure, as the back end words it. */
export function errorText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (failure !== null && typeof failure === 'object' && 'message' in failure) return String((failure as { message: unknown }).message);
  return String(failure);
}
