import { useEffect, useMemo, useState } from 'react';
import type { Session } from '@supabase/supabase-js';
import { backend } from '../backend/client';
import { textsFor } from '../texts';
import { SignInScreen } from '../signin/SignInScreen';
import { OfflineBanner } from '../connectivity/OfflineBanner';
import { UpdateBanner } from '../connectivity/UpdateBanner';
import { useLeadFlag } from '../bridge/LeadFlag';
import { QuietButton } from '../kit/buttons';

/** The stored session, `undefined` until it is known. */
function useSession(): Session | null | undefined {
  const [session, setSession] = useState<Session | null | undefined>(undefined);
  useEffect(() => {
    const client = backend();
    let live = true;
    void client.auth.getSession().then(({ data }) => live && setSession(data.session));
    const { data } = client.auth.onAuthStateChange((_event, next) => setSession(next));
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, []);
  return session;
}

/** Until the signed-in shell arrives: who is signed in, and the way out. */
function SignedIn({ session, texts }: { session: Session; texts: ReturnType<typeof textsFor> }) {
  const who = session.user.email || session.user.phone || '';
  return (
    <main className="flex min-h-dvh flex-col items-center justify-center gap-3 bg-bg p-4 text-ink">
      <p data-testid="signed-in-as">{who}</p>
      <QuietButton onClick={() => void backend().auth.signOut({ scope: 'local' })}>{texts.signOut}</QuietButton>
    </main>
  );
}

export function App() {
  const texts = useMemo(() => textsFor(), []);
  const session = useSession();
  const lead = useLeadFlag();
  if (session === undefined) return null;
  return (
    <>
      <div className="fixed inset-x-0 top-0 z-50">
        <OfflineBanner texts={texts} />
        {lead ? <UpdateBanner texts={texts} /> : null}
      </div>
      {session ? <SignedIn session={session} texts={texts} /> : <SignInScreen texts={texts} client={backend()} />}
    </>
  );
}
