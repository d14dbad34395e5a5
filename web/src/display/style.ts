// The display style as the document root's attributes; the style sheet keys every rule on them.
// It is kept on this device under "vell_style" and on the account (`accounts.style`).
import type { BackendClient } from '../backend/client';

export interface StyleChoice {
  font?: 'editorial' | 'system';
  text?: 'inter' | 'fraunces' | 'system';
  size?: 'normal' | 'compact' | 'large';
  leading?: 'normal' | 'tight' | 'relaxed';
  theme?: 'day' | 'night';
  palette?: 'cobalt' | 'gold';
}

/** Each field's values, the default first. */
const FIELDS = {
  font: ['editorial', 'system'],
  text: ['inter', 'fraunces', 'system'],
  size: ['normal', 'compact', 'large'],
  leading: ['normal', 'tight', 'relaxed'],
  theme: [null, 'day', 'night'],
  palette: ['cobalt', 'gold'],
} as const;

export const STYLE_STORAGE_KEY = 'vell_style';

/** Only known values, and never a default one. */
export function normalizeStyle(value: unknown): StyleChoice {
  const input = (value !== null && typeof value === 'object' ? value : {}) as Record<string, unknown>;
  const out: Record<string, string> = {};
  for (const [field, values] of Object.entries(FIELDS)) {
    const given = input[field];
    if (typeof given === 'string' && (values as readonly (string | null)[]).indexOf(given) > 0) out[field] = given;
  }
  return out as StyleChoice;
}

export function storedStyle(): StyleChoice {
  try {
    const text = window.localStorage.getItem(STYLE_STORAGE_KEY);
    return text ? normalizeStyle(JSON.parse(text)) : {};
  } catch {
    return {};
  }
}

/** Writes the document attributes, then keeps the style on this device (a full or blocked storage is ignored). */
export function applyStyle(style: StyleChoice, root: HTMLElement = document.documentElement): void {
  for (const [field, values] of Object.entries(FIELDS)) {
    const value = style[field as keyof StyleChoice] ?? values[0];
    if (value === null) root.removeAttribute(`data-${field}`);
    else root.setAttribute(`data-${field}`, value);
  }
  try {
    window.localStorage.setItem(STYLE_STORAGE_KEY, JSON.stringify(normalizeStyle(style)));
  } catch {
    // The attributes are set; this device simply starts from the defaults next time.
  }
}

export type StyleField = keyof StyleChoice;

/** The choice with one field set (an empty value removes it); the message font also sets the interface font. */
export function pickStyle(current: StyleChoice, field: StyleField, value: string | null): StyleChoice {
  const next: Record<string, unknown> = { ...current, [field]: value || undefined };
  if (field === 'text') next.font = value === 'system' ? 'system' : 'editorial';
  return normalizeStyle(next);
}

/** What the account's `style` column holds: the choice, or null when it has no field. */
export function accountStyleValue(style: StyleChoice): StyleChoice | null {
  const normal = normalizeStyle(style);
  return Object.keys(normal).length ? normal : null;
}

/**
 * Follows the signed-in account's style. A read that finds no row or no style applies and
 * stores the defaults; a read that fails (offline, refused) keeps the style this device has.
 * Answers the style applied, or null when nothing was read.
 */
export async function applyAccountStyle(client: BackendClient, accountId: string): Promise<StyleChoice | null> {
  const { data, error } = await client.from('accounts').select('style').eq('id', accountId).maybeSingle();
  if (error) return null;
  const style = normalizeStyle((data as { style?: unknown } | null)?.style);
  applyStyle(style);
  return style;
}
