// Whether a CRM error says the CRM refused the person (as opposed to any other failure).

/** "tamo" then a space and 401 or 403 as a word, or the database's permission code 42501. */
export function isCrmRefusal(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error ?? '');
  return /\btamo (?:401|403)\b/i.test(text) || /\b42501\b/.test(text);
}

export type CrmActionAnswer = 'done' | 'refused' | 'failed';

export const failureAnswer = (error: unknown): CrmActionAnswer => (isCrmRefusal(error) ? 'refused' : 'failed');
