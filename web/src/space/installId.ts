const KEY = 'vell_device_id';

/** This install's id (the `devices` row), made once; without storage a new one each time. */
export function installId(): string {
  try {
    const stored = localStorage.getItem(KEY);
    if (stored) return stored;
    const made = crypto.randomUUID();
    localStorage.setItem(KEY, made);
    return made;
  } catch {
    return crypto.randomUUID();
  }
}
