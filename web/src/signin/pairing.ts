import { BACKEND_KEY, BACKEND_URL } from '../backend/config';
import { makeSessionlessClient, type BackendClient } from '../backend/client';
import { invokeCommand } from '../bridge/commands';
import { sendSignInCode, verifySignInCode, type SignInChannel } from './auth';

// The runner's own sign-in: a client that keeps nothing, replaced at every code sent, so a pairing
// always verifies on the client that sent its code and a half-finished one leaves nothing behind.
let pairingClient: BackendClient | null = null;

let makePairingClient: () => BackendClient = () => makeSessionlessClient();

/** Which client the next pairings are made on (for tests). */
export function setPairingClientFactory(factory: () => BackendClient): void {
  makePairingClient = factory;
  pairingClient = null;
}

export async function sendPairingCode(channel: SignInChannel, address: string): Promise<void> {
  pairingClient = makePairingClient();
  await sendSignInCode(pairingClient, channel, address, false);
}

/** Verifies on the client that sent the code and hands the new session to the runner. */
export async function pairRunner(channel: SignInChannel, address: string, code: string): Promise<unknown> {
  if (!pairingClient) throw new Error('no session');
  const { session, user } = await verifySignInCode(pairingClient, channel, address, code);
  if (!session) throw new Error('no session');
  return invokeCommand('runner_pair', {
    url: BACKEND_URL,
    anonKey: BACKEND_KEY,
    refreshToken: session.refresh_token,
    userId: user?.id ?? session.user.id,
  });
}
