import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStyle, storedStyle } from './display/style';
import { wireConnectivity } from './connectivity/away';
import { uiLanguage } from './texts';
import { App } from './app/App';
import { takeInvitationFromAddress } from './space/invitations';

applyStyle(storedStyle());
document.documentElement.lang = uiLanguage();
wireConnectivity();
// A token of an invitation link waits in session storage through sign-in.
takeInvitationFromAddress();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
