import { useEffect, useState } from 'react';
import type { Session } from '@supabase/supabase-js';
import type { BackendClient } from '../backend/client';

/** The stored session: undefined until it is known, then the session or null, and every change. */
export function useSession(client: BackendClient): Session | null | undefined {
  const [session, setSession] = useState<Session | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void client.auth.getSession().then(({ data }) => live && setSession((known) => (known === undefined ? data.session : known)));
    const { data } = client.auth.onAuthStateChange((_event, next) => live && setSession(next));
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, [client]);
  return session;
}
