import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import { RichText } from './RichText';

// The markdown chunk cannot be fetched (a browser offline after an update).
vi.mock('./MarkdownView', () => {
  throw new Error('failed to fetch');
});

describe('message text without the markdown code', () => {
  it('shows the message as plain text, with its links, and says why', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<Suspense fallback={<p>waiting</p>}><RichText text={'**Paid**: see https://example.com/r'} markdown /></Suspense>);
    const link = await screen.findByRole('link', { name: 'https://example.com/r' });
    expect(link.closest('div')?.textContent).toBe('**Paid**: see https://example.com/r');
    expect(error).toHaveBeenCalledWith('markdown', expect.anything());
    error.mockRestore();
  });
});
