// The invitations of a space not accepted yet, sent through the invite function.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../backend/client';
import type { FamilyInvitation } from '../backend/records';

export type Invitation = FamilyInvitation;

export type InviteScope = { whole: true } | { whole: false; groupIds: readonly string[] };

export interface InvitationsState {
  invitations: Invitation[];
  /** The list has been read at least once. */
  loaded: boolean;
  failure: unknown;
  invite(email: string, scope: InviteScope): Promise<void>;
  withdraw(id: string): Promise<void>;
  reload(): Promise<void>;
}

/** The `error` text of a refused call's JSON body, when it has one. */
async function refusalText(error: unknown): Promise<string | null> {
  const response = (error as { context?: unknown })?.context;
  if (!(response instanceof Response)) return null;
  try {
    const body: unknown = await response.clone().json();
    const text = (body as { error?: unknown } | null)?.error;
    return typeof text === 'string' ? text : null;
  } catch {
    return null;
  }
}

export function useInvitations(client: BackendClient, spaceId: string | null, enabled: boolean): InvitationsState {
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [failure, setFailure] = useState<unknown>(null);
  const generation = useRef(0);

  const reload = useCallback(async () => {
    if (!enabled || !spaceId) return;
    const mine = ++generation.current;
    const { data, error } = await client
      .from('family_invitations')
      .select('id, family_id, email, scope, conversation_ids, created_at, expires_at, accepted_at')
      .eq('family_id', spaceId)
      .is('accepted_at', null)
      .order('created_at', { ascending: false });
    if (mine !== generation.current) return;
    if (error) {
      setFailure(error);
      return;
    }
    setInvitations((data ?? []) as Invitation[]);
    setLoaded(true);
    setFailure(null);
  }, [client, spaceId, enabled]);

  useEffect(() => {
    setInvitations([]);
    setLoaded(false);
    void reload();
  }, [reload]);

  const invite = useCallback(
    async (email: string, scope: InviteScope) => {
      const body = { family_id: spaceId, email: email.trim(), ...(scope.whole ? { whole_family: true } : { conversation_ids: [...scope.groupIds] }) };
      const { error } = await client.functions.invoke('family-invite', { body });
      if (error) {
        const text = await refusalText(error);
        await reload();
        throw text !== null ? new Error(text) : error;
      }
      await reload();
    },
    [client, spaceId, reload],
  );

  const withdraw = useCallback(
    async (id: string) => {
      setInvitations((was) => was.filter((invitation) => invitation.id !== id));
      const { error } = await client.from('family_invitations').delete().eq('id', id);
      if (error) {
        await reload();
        throw error;
      }
    },
    [client, reload],
  );

  return { invitations, loaded, failure, invite, withdraw, reload };
}
