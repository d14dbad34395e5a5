// Administrators of a space. A back end without `is_space_admin` offers no roles at all.
import { useCallback, useEffect, useState } from 'react';
import type { BackendClient } from '../backend/client';

export type SpaceRole = 'admin' | 'member';

export interface SpaceRoles {
  roles: Readonly<Record<string, string>>;
  supported: boolean;
  amAdmin: boolean;
  /** Both answers are in (or the roles are not asked for). */
  known: boolean;
  setRole(accountId: string, role: SpaceRole): Promise<void>;
}

export function useSpaceRoles(client: BackendClient, spaceId: string | null, enabled: boolean): SpaceRoles {
  const [state, setState] = useState({ roles: {} as Record<string, string>, supported: false, amAdmin: false, known: !enabled });

  useEffect(() => {
    if (!enabled || !spaceId) {
      setState({ roles: {}, supported: false, amAdmin: false, known: true });
      return undefined;
    }
    let live = true;
    setState((was) => ({ ...was, known: false }));
    void Promise.all([
      client.from('family_members').select('account_id, role').eq('family_id', spaceId),
      client.rpc('is_space_admin', { p_family_id: spaceId }),
    ]).then(([members, admin]) => {
      if (!live) return;
      const roles: Record<string, string> = {};
      for (const row of (members.data ?? []) as { account_id: string; role: string }[]) roles[row.account_id] = row.role;
      setState({ roles, supported: !admin.error, amAdmin: !admin.error && admin.data === true, known: true });
    });
    return () => {
      live = false;
    };
  }, [client, spaceId, enabled]);

  const setRole = useCallback(
    async (accountId: string, role: SpaceRole) => {
      const { error } = await client.rpc('set_space_role', { p_family_id: spaceId, p_account_id: accountId, p_role: role });
      if (error) throw new Error(error.message);
      setState((was) => ({ ...was, roles: { ...was.roles, [accountId]: role } }));
    },
    [client, spaceId],
  );

  return { ...state, setRole };
}
