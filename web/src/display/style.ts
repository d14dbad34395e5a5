// The display style as the document root's attributes; the style sheet keys every rule on them.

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

export function applyStyle(style: StyleChoice, root: HTMLElement = document.documentElement): void {
  for (const [field, values] of Object.entries(FIELDS)) {
    const value = style[field as keyof StyleChoice] ?? values[0];
    if (value === null) root.removeAttribute(`data-${field}`);
    else root.setAttribute(`data-${field}`, value);
  }
}
