import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { applyStyle, storedStyle } from './display/style';
import { wireConnectivity } from './connectivity/away';
import { uiLanguage } from './texts';
import { App } from './app/App';

applyStyle(storedStyle());
document.documentElement.lang = uiLanguage();
wireConnectivity();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
