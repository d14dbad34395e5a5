import { inShell } from './platform';
import { listenUntilStopped } from './listeners';

const MENU_EVENT = 'vell:menu';

/** Menu ids from the page itself ("vell:menu") and, in a shell, from the native menu. */
export function onMenu(handler: (id: string) => void): () => void {
  const fromPage = (event: Event) => {
    const id = (event as CustomEvent<unknown>).detail;
    if (typeof id === 'string') handler(id);
  };
  window.addEventListener(MENU_EVENT, fromPage);
  const stopNative = inShell()
    ? listenUntilStopped<unknown>('menu', (event) => {
        if (typeof event.payload === 'string') handler(event.payload);
      })
    : () => {};
  return () => {
    window.removeEventListener(MENU_EVENT, fromPage);
    stopNative();
  };
}

export function sendMenu(id: string): void {
  window.dispatchEvent(new CustomEvent(MENU_EVENT, { detail: id }));
}

/** "settings" opens the first tab (""), "settings:name" that tab; any other id none. */
export function settingsTabOfMenu(id: string): string | null {
  if (id === 'settings') return '';
  return id.startsWith('settings:') ? id.slice('settings:'.length) : null;
}
