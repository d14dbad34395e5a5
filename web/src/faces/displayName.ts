export interface Named {
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
}

/** First name and surname; else the part of the address before "@"; else the fallback. */
export function displayName(person: Named | null | undefined, fallback: string): string {
  const names = [person?.first_name?.trim(), person?.last_name?.trim()].filter(Boolean);
  if (names.length) return names.join(' ');
  const local = person?.email?.split('@')[0]?.trim();
  return local || fallback;
}
