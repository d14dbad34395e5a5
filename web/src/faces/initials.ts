/** The first character of each trimmed name, upper-cased in the device's locale; "?" for none. */
export function initialsOf(first: string | null | undefined, last?: string | null): string {
  const letters = [first, last].map((name) => Array.from((name ?? '').trim())[0] ?? '').join('');
  return letters ? letters.toLocaleUpperCase() : '?';
}
