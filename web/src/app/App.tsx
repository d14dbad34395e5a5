import { Suspense, useEffect, useMemo } from 'react';
import { backend } from '../backend/client';
import { textsFor } from '../texts';
import { OfflineBanner } from '../connectivity/OfflineBanner';
import { UpdateBanner } from '../connectivity/UpdateBanner';
import { useLeadFlag } from '../bridge/LeadFlag';
import { useSession } from './session';
import { SpaceShell } from './SpaceShell';
import { SignInScreen } from './signInScreen';
import { prefetchWhenIdle } from './prefetch';
import { spaceStore } from '../space/useSpaceState';

/** The page's one root screen: nothing until the session is known, then sign-in or the space. */
export function AppShell() {
  const texts = useMemo(() => textsFor(), []);
  const client = backend();
  const session = useSession(client);
  const lead = useLeadFlag();
  // Signed out, the sign-in screen is all there is to draw: the other screens can come now.
  useEffect(() => {
    if (session === null) prefetchWhenIdle();
  }, [session]);
  // The space begun at the start for the kept session is dropped when that session did not hold.
  const sessionUser = session === undefined ? undefined : session?.user.id ?? null;
  useEffect(() => {
    if (sessionUser !== undefined) spaceStore().dropAheadUnless(sessionUser);
  }, [sessionUser]);
  if (session === undefined) return null;
  return (
    <div className="flex h-dvh flex-col overflow-hidden">
      {lead ? <UpdateBanner texts={texts} /> : null}
      <OfflineBanner texts={texts} />
      <div className="flex min-h-0 flex-1 flex-col overflow-auto">
        {session ? (
          <SpaceShell key={session.user.id} session={session} client={client} texts={texts} lead={lead} />
        ) : (
          <Suspense fallback={null}>
            <SignInScreen texts={texts} client={client} />
          </Suspense>
        )}
      </div>
    </div>
  );
}

export const App = AppShell;
