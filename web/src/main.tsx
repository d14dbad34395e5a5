import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStyle, storedStyle } from './display/style';
import { wireConnectivity } from './connectivity/away';
import { loadTexts, uiLanguage } from './texts';
import { App } from './app/App';
import { SignInScreen } from './app/signInScreen';
import { PREFETCH_AT_LATEST_MS, prefetchWhenIdle } from './app/prefetch';
import { SESSION_STORAGE_KEY } from './backend/client';
import { familyKey, readAhead } from './space/cache';
import { takeInvitationFromAddress } from './space/invitations';
import { spaceStore } from './space/useSpaceState';

const SPACE_WAIT_MS = 250;

applyStyle(storedStyle());
const language = uiLanguage();
document.documentElement.lang = language;
// The table is fetched first, while the rest starts: nothing is drawn in another language. A
// window with no session kept shows the sign-in screen first: its code comes alongside.
const texts = loadTexts(language);
const userId = storedUserId();
const signIn = userId ? null : SignInScreen.prefetch().catch((error: unknown) => console.error('sign-in screen', error));
// The space is first drawn from its offline copy: it is read while the rest loads.
if (userId) readAhead(familyKey(userId));
wireConnectivity();
// A token of an invitation link waits in session storage through sign-in.
takeInvitationFromAddress();
// The space's reads start now rather than once the shell has drawn. A copy kept on this device
// is waited for as the texts are (for a moment at most): the shell then draws once, with its
// threads, instead of empty and then again. The network is not waited for: the shell's own work
// then runs while the answers are on their way.
const space = userId ? atMost(spaceStore().startAhead(userId), SPACE_WAIT_MS) : null;

void Promise.all([texts, signIn, space]).then(() => {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  window.setTimeout(prefetchWhenIdle, PREFETCH_AT_LATEST_MS);
}, (error: unknown) => console.error('start', error));

/** `work`, or nothing once `ms` have passed. */
function atMost(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = window.setTimeout(resolve, ms);
    const done = () => {
      window.clearTimeout(timer);
      resolve();
    };
    work.then(done, done);
  });
}

/** The user of the session kept on this device, if any (read as the client keeps it). */
function storedUserId(): string | null {
  try {
    const id: unknown = JSON.parse(window.localStorage.getItem(SESSION_STORAGE_KEY) ?? 'null')?.user?.id;
    return typeof id === 'string' && id ? id : null;
  } catch {
    return null;
  }
}
