// The settings view in the page path (browsers only): "/settings" and "/settings/<tab>".
import { SettingsTabs } from '../settings/tabs';

export const FIRST_SETTINGS_TAB: string = SettingsTabs[0];

const ROUTE = /^settings(?:\/([a-z-]+))?\/?$/;

/** The settings tab a path names (the first tab for the word alone), or null for no route. */
export function routeTab(path: string, base = '/'): string | null {
  if (!path.startsWith(base)) return null;
  const match = ROUTE.exec(path.slice(base.length));
  if (!match) return null;
  return match[1] ?? FIRST_SETTINGS_TAB;
}

/** The path of a tab: the base for none, the base and "settings" for the first tab. */
export function routePath(base: string, tab: string | null): string {
  if (!tab) return base;
  if (tab === FIRST_SETTINGS_TAB) return `${base}settings`;
  return `${base}settings/${tab}`;
}
