import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { en } from '../texts/en';
import { ArchivedThreadNotice } from './ArchivedThreadNotice';

describe('ArchivedThreadNotice', () => {
  it('says the thread is archived, and offers no restore to someone who may not', () => {
    render(<ArchivedThreadNotice title="Projects" texts={en} />);
    expect(screen.getByRole('heading', { name: '« Projects » is archived.' })).toBeTruthy();
    expect(screen.getByText(en.archivedHint)).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('restores for the owner, and shows a refusal instead of dropping it', async () => {
    const onRestore = vi.fn().mockRejectedValueOnce(new Error('only the owner restores threads')).mockResolvedValueOnce(undefined);
    render(<ArchivedThreadNotice title="Projects" texts={en} onRestore={onRestore} />);
    const button = screen.getByRole('button', { name: en.restore });
    fireEvent.click(button);
    expect((await screen.findByRole('alert')).textContent).toBe('only the owner restores threads');
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(onRestore).toHaveBeenCalledTimes(2);
  });
});
