import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import { SignInScreen } from './SignInScreen';
import { forgetSignInChannels } from './auth';
import { TextTable } from '../texts/table';
import type { BackendClient } from '../backend/client';

describe('SignInScreen', () => {
  afterEach(() => {
    forgetSignInChannels();
    vi.unstubAllGlobals();
  });

  it('greets in the interface language and starts with e-mail', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ external: { phone: true } }))));
    render(<SignInScreen texts={TextTable.nl} client={{} as BackendClient} />);
    expect(screen.getByRole('heading', { name: 'Aanmelden bij Vell' })).toBeTruthy();
    expect(await screen.findByRole('tab', { name: 'Telefoon' })).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'E-mail' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('button', { name: 'Code aanvragen' })).toBeTruthy();
  });
});
