import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStyle, storedStyle } from './display/style';
import { wireConnectivity } from './connectivity/away';
import { loadTexts, uiLanguage } from './texts';
import { App } from './app/App';
import { takeInvitationFromAddress } from './space/invitations';
import { prefetchWhenIdle } from './app/prefetch';

applyStyle(storedStyle());
const language = uiLanguage();
document.documentElement.lang = language;
// The table is fetched first, while the rest starts: nothing is drawn in another language.
const texts = loadTexts(language);
wireConnectivity();
// A token of an invitation link waits in session storage through sign-in.
takeInvitationFromAddress();

void texts.then(() => {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  prefetchWhenIdle();
});
