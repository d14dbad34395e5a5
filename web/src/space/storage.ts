// Small values kept in the web view's storage; storage that cannot be used reads as nothing.

export const FAMILY_KEY = 'vell.family';
export const INVITATION_KEY = 'vell.invitation';

export function readStored(storage: () => Storage, key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(storage: () => Storage, key: string, value: string | null): void {
  try {
    if (value === null) storage().removeItem(key);
    else storage().setItem(key, value);
  } catch {
    // Nothing to do: the value lasts only as long as this page.
  }
}

export const local = () => localStorage;
export const session = () => sessionStorage;
