// Small text shapers shared by the settings and the message cards.

/** One line of at most `limit` characters, cut with "…"; none for an empty text. */
export function shortText(text: string | null | undefined, limit = 140): string | null {
  const line = (text ?? '').replace(/\s+/g, ' ').trim();
  if (!line) return null;
  const chars = Array.from(line);
  if (chars.length <= limit) return line;
  return `${chars.slice(0, limit - 1).join('').trimEnd()}…`;
}

/** "Zoé Martin" → "zoemartin": lower case, accents dropped, only a-z and 0-9. */
export function handleFromName(firstName: string): string {
  return firstName.toLowerCase().normalize('NFD').replace(/[^a-z0-9]/g, '');
}
