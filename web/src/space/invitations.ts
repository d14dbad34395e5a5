// Invitation tokens from a link ("?invitation=…") wait in session storage through sign-in and are
// accepted at the start of every load, with the invitations pending for the user's address.
import type { BackendClient } from '../backend/client';
import { failureText, isOfflineError } from '../backend/errors';
import { INVITATION_KEY, readStored, session, writeStored } from './storage';

/** Moves the address's token into session storage, replacing the history entry (not adding one). */
export function takeInvitationFromAddress(): void {
  if (typeof window === 'undefined') return;
  const url = new URL(window.location.href);
  const token = url.searchParams.get('invitation');
  if (token === null) return;
  if (token) writeStored(session, INVITATION_KEY, token);
  url.searchParams.delete('invitation');
  window.history.replaceState(window.history.state, '', url);
}

export interface InvitationResult {
  joined: string[];
  refused: string | null;
}

export async function acceptInvitations(client: BackendClient): Promise<InvitationResult> {
  takeInvitationFromAddress();
  const joined: string[] = [];
  let refused: string | null = null;
  const token = readStored(session, INVITATION_KEY);
  if (token) {
    writeStored(session, INVITATION_KEY, null);
    const { data, error, status } = await client.rpc('accept_family_invitation', { p_token: token });
    if (error && isOfflineError(error, status)) {
      // Not answered: keep the token for the next load instead of losing the link.
      writeStored(session, INVITATION_KEY, token);
    } else if (error) {
      refused = error.message || failureText(error, status);
    } else if (typeof data === 'string' && data) {
      joined.push(data);
    }
  }
  const mine = await client.rpc('accept_my_invitations');
  if (mine.error) {
    console.error('accept invitations', mine.error);
    return { joined, refused };
  }
  for (const id of Array.isArray(mine.data) ? mine.data : []) {
    const spaceId = typeof id === 'string' ? id : (id as { id?: unknown } | null)?.id;
    if (typeof spaceId === 'string' && !joined.includes(spaceId)) joined.push(spaceId);
  }
  return { joined, refused };
}
