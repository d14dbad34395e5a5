import { describe, expect, it, vi } from 'vitest';
import { en } from './en';
import { loadTexts, textsFor } from './index';

// The French table's chunk cannot be fetched (a browser gone offline after an update).
vi.mock('./fr', () => {
  throw new Error('failed to fetch');
});

describe('loadTexts', () => {
  it('falls back to English when a table cannot be fetched, and says so', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await loadTexts('fr')).toBe(en);
    expect(textsFor('fr-BE')).toBe(en);
    expect(error).toHaveBeenCalledWith('texts', 'fr', expect.anything());
    error.mockRestore();
  });
});
