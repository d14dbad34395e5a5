import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { confirmPhoneChange, errorText, forgetSignInChannels, normalizePhone, requestPhoneChange, sendSignInCode, signInChannels, verifySignInCode, type AuthClient } from './auth';
import { chooseCountry, countryFromLanguages, countryOfNumber, isPhoneComplete, PhoneCountry, phoneEntry, phoneValue, typedNational } from './phone';
import { pairRunner, sendPairingCode, setPairingClientFactory } from './pairing';
import { OtpForm } from './OtpForm';
import { SignInForm } from './SignInForm';
import { markOnline, resetConnectivity } from '../connectivity/connectivity';
import { PhoneInput } from './PhoneInput';
import { TextTable } from '../texts/table';
import type { BackendClient } from '../backend/client';
import { installFakeShell, removeFakeShell } from '../test/fakeShell';

const texts = TextTable.en;

function fakeAuth(answers: { verify?: unknown; error?: unknown } = {}) {
  const calls: [string, unknown][] = [];
  const answer = (name: string) => async (args: unknown) => {
    calls.push([name, args]);
    return { data: answers.verify ?? { session: null, user: null }, error: answers.error ?? null };
  };
  const client = {
    auth: { signInWithOtp: answer('signInWithOtp'), verifyOtp: answer('verifyOtp'), updateUser: answer('updateUser') },
  } as unknown as AuthClient & BackendClient;
  return { client, calls };
}

describe('phone numbers', () => {
  it.each([
    ['+32 (476) 12.34-56', '+32476123456'],
    [' +33 6 12 34 56 78 ', '+33612345678'],
  ])('normalizePhone(%j) is %j', (typed, value) => {
    expect(normalizePhone(typed)).toBe(value);
  });

  it.each([
    ['+32476123456', true],
    ['+320476123456', false], // the leading 0 makes ten national digits
    ['+352621234', true],
    ['+35262123', false],
    ['+4915123456789', true],
    ['+12025550123', true], // not listed: 8 to 15 digits
    ['+1202555', false], // seven digits
    ['+0123456789', false],
    ['32476123456', false],
    ['+32476 12345', false],
  ])('isPhoneComplete(%j) is %s', (value, complete) => {
    expect(isPhoneComplete(value)).toBe(complete);
  });

  it.each([
    ['+352621234', 'LU'],
    ['+32476', 'BE'],
    ['+1202', null],
    ['352621234', null],
  ])('countryOfNumber(%j) is %j', (value, code) => {
    expect(countryOfNumber(value)?.code ?? null).toBe(code);
  });

  it.each([
    [['en-US', 'de_CH'], 'CH'],
    [['zh-Hant-TW'], null],
    [['sr-Latn-BE'], 'BE'],
    [['fr', 'nl-NL'], 'NL'],
    [['x-BE'], null],
  ])('countryFromLanguages(%j) is %j', (tags, code) => {
    expect(countryFromLanguages(tags)?.code ?? null).toBe(code);
  });
});

describe('phone entries', () => {
  const be = PhoneCountry.find((c) => c.code === 'BE')!;
  const us = '+12025550123';

  it.each([
    ['+32476123456', ['fr-FR'], 'BE', '476123456'],
    [us, ['fr-BE'], null, us],
    ['', ['fr-BE'], 'BE', ''],
    ['', ['en-US'], null, ''],
  ])('%j with languages %j shows under %s as %j', (value, languages, code, national) => {
    const entry = phoneEntry(value, languages);
    expect(entry.country?.code ?? null).toBe(code);
    expect(entry.national).toBe(national);
    expect(value === '' || phoneValue(entry.country, entry.national) === value).toBe(true);
  });

  it('keeps a whole number whole: typed with "+", and cut at the dial code of a chosen country', () => {
    expect(typedNational(null, '+1 202-555')).toBe('+1 202555');
    expect(typedNational(be, '+32 476')).toBe('32 476');
    expect(phoneValue(null, '+1 202 555 0123')).toBe(us);
    expect(chooseCountry({ country: null, national: '+32476123456' }, be)).toEqual({ country: be, national: '476123456' });
    expect(chooseCountry({ country: null, national: us }, be)).toEqual({ country: be, national: '12025550123' });
  });
});

describe('the sign-in calls', () => {
  it('send a phone code without ever creating an account, an e-mail code as asked', async () => {
    const { client, calls } = fakeAuth();
    await sendSignInCode(client, 'phone', '+32 476 12 34 56', true);
    await sendSignInCode(client, 'email', '  ann@example.com ', true);
    await sendSignInCode(client, 'email', 'bob@example.com', false);
    expect(calls).toEqual([
      ['signInWithOtp', { phone: '+32476123456', options: { shouldCreateUser: false } }],
      ['signInWithOtp', { email: 'ann@example.com', options: { shouldCreateUser: true } }],
      ['signInWithOtp', { email: 'bob@example.com', options: { shouldCreateUser: false } }],
    ]);
  });

  it('verify with the type of each channel, and change the phone number', async () => {
    const { client, calls } = fakeAuth();
    await verifySignInCode(client, 'phone', '+32 476 12 34 56', ' 123456 ');
    await verifySignInCode(client, 'email', ' ann@example.com', '654321');
    await requestPhoneChange(client, '+33 6 12 34 56 78');
    await confirmPhoneChange(client, '+33612345678', '111111 ');
    expect(calls).toEqual([
      ['verifyOtp', { phone: '+32476123456', token: '123456', type: 'sms' }],
      ['verifyOtp', { email: 'ann@example.com', token: '654321', type: 'email' }],
      ['updateUser', { phone: '+33612345678' }],
      ['verifyOtp', { phone: '+33612345678', token: '111111', type: 'phone_change' }],
    ]);
  });

  it('pass the back end error on', async () => {
    const { client } = fakeAuth({ error: { message: 'Token has expired or is invalid', status: 403 } });
    await expect(verifySignInCode(client, 'email', 'a@b.c', '123456')).rejects.toEqual({ message: 'Token has expired or is invalid', status: 403 });
  });

  it.each([
    [new Error('Rate limit exceeded'), 'Rate limit exceeded'],
    [{ message: 'no session' }, 'no session'],
    ['plain text', 'plain text'],
    [42, '42'],
  ])('errorText(%j) is %j', (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });
});

describe('signInChannels', () => {
  afterEach(() => {
    forgetSignInChannels();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('offers phone first when the back end has it, and asks only once', async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ external: { phone: true, email: true } })));
    vi.stubGlobal('fetch', fetchMock);
    expect(await signInChannels('http://backend', 'key')).toEqual(['phone', 'email']);
    expect(await signInChannels('http://backend', 'key')).toEqual(['phone', 'email']);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledWith('http://backend/auth/v1/settings', { headers: { apikey: 'key' } });
  });

  it.each([
    ['a network failure', async () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a refusal', async () => new Response('{}', { status: 500 })],
    ['bad JSON', async () => new Response('not json')],
    ['phone off', async () => new Response(JSON.stringify({ external: { phone: false } }))],
  ])('offers e-mail only after %s', async (_case, fetchImpl) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.stubGlobal('fetch', vi.fn(fetchImpl));
    expect(await signInChannels('http://backend', 'key')).toEqual(['email']);
  });

  it('keeps no failure: the form asks again when the page comes back online', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let reachable = false;
    const fetchMock = vi.fn(async () => {
      if (!reachable) throw new TypeError('Failed to fetch');
      return new Response(JSON.stringify({ external: { phone: true } }));
    });
    vi.stubGlobal('fetch', fetchMock);
    resetConnectivity(false);
    render(<SignInForm texts={texts} send={async () => {}} verify={async () => {}} />);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    expect(screen.queryByRole('tab', { name: 'Phone' })).toBeNull();
    expect(warn).toHaveBeenCalledWith('sign-in settings', expect.any(TypeError));
    reachable = true;
    act(() => markOnline());
    expect(await screen.findByRole('tab', { name: 'Phone' })).toBeTruthy();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    resetConnectivity();
  });
});

describe('pairing the runner', () => {
  afterEach(() => removeFakeShell());

  it('verifies on the client that sent the last code, and hands its session over', async () => {
    const shell = installFakeShell({ runner_pair: null });
    const session = { refresh_token: 'refresh-1', user: { id: 'user-1' } };
    const made: ReturnType<typeof fakeAuth>[] = [];
    setPairingClientFactory(() => {
      made.push(fakeAuth({ verify: { session, user: { id: 'user-1' } } }));
      return made[made.length - 1].client;
    });
    await sendPairingCode('email', 'ann@example.com');
    await sendPairingCode('email', 'ann@example.com');
    await pairRunner('email', 'ann@example.com', '123456');
    expect(made).toHaveLength(2);
    expect(made[0].calls.map(([name]) => name)).toEqual(['signInWithOtp']);
    expect(made[1].calls).toEqual([
      ['signInWithOtp', { email: 'ann@example.com', options: { shouldCreateUser: false } }],
      ['verifyOtp', { email: 'ann@example.com', token: '123456', type: 'email' }],
    ]);
    const [cmd, args] = shell.invoke.mock.calls[0];
    expect(cmd).toBe('runner_pair');
    expect(Object.keys(args as object)).toEqual(['url', 'anonKey', 'refreshToken', 'userId']);
    expect(args).toMatchObject({ refreshToken: 'refresh-1', userId: 'user-1' });
  });

  it('fails with "no session" when the verification yields none', async () => {
    const shell = installFakeShell({ runner_pair: null });
    setPairingClientFactory(() => fakeAuth().client);
    await sendPairingCode('phone', '+32476123456');
    await expect(pairRunner('phone', '+32476123456', '123456')).rejects.toThrow('no session');
    expect(shell.invoke).not.toHaveBeenCalled();
  });
});

describe('OtpForm', () => {
  it('offers "Phone" before "E-mail" with e-mail selected, and sends to the address as typed', async () => {
    const send = vi.fn(async () => {});
    const { rerender } = render(<OtpForm texts={texts} channels={['email']} send={send} verify={async () => {}} language="en" />);
    rerender(<OtpForm texts={texts} channels={['phone', 'email']} send={send} verify={async () => {}} language="en" />);
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((tab) => tab.textContent)).toEqual(['Phone', 'E-mail']);
    expect(tabs[1].getAttribute('aria-selected')).toBe('true');
    fireEvent.change(screen.getByLabelText('E-mail'), { target: { value: 'ann@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: 'Get a code' }));
    expect(await screen.findByText('Code sent.')).toBeTruthy();
    expect(send).toHaveBeenCalledWith('email', 'ann@example.com');
  });

  it('keeps only six digits of the code and verifies only with all six', async () => {
    const verify = vi.fn(async () => {});
    render(<OtpForm texts={texts} channels={['email']} send={async () => {}} verify={verify} language="en" submitLabel="Pair" />);
    fireEvent.change(screen.getByLabelText('E-mail'), { target: { value: 'ann@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: 'Get a code' }));
    const code = (await screen.findByLabelText('Code received')) as HTMLInputElement;
    expect(document.activeElement).toBe(code);
    fireEvent.change(code, { target: { value: '12a34b5' } });
    expect(code.value).toBe('12345');
    const button = screen.getByRole('button', { name: 'Pair' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.change(code, { target: { value: '1234567' } });
    expect(code.value).toBe('123456');
    fireEvent.click(button);
    await waitFor(() => expect(verify).toHaveBeenCalledWith('email', 'ann@example.com', '123456'));
  });

  it('refuses an incomplete phone number before sending, and shows the back end failure', async () => {
    const send = vi.fn(async () => {
      throw { message: 'Signups not allowed for otp' };
    });
    render(<OtpForm texts={texts} channels={['phone']} send={send} verify={async () => {}} language="en" />);
    fireEvent.click(screen.getByRole('button', { name: /calling code|\(\+/ }));
    fireEvent.click(screen.getByRole('option', { name: /\+32/ }));
    const number = screen.getByLabelText('Phone');
    fireEvent.change(number, { target: { value: '0476 12 34 56' } });
    fireEvent.click(screen.getByRole('button', { name: 'Get a code' }));
    expect(screen.getByRole('alert').textContent).toBe(texts.phoneInvalid);
    expect(send).not.toHaveBeenCalled();
    fireEvent.change(number, { target: { value: '476 12 34 56' } });
    fireEvent.click(screen.getByRole('button', { name: 'Get a code' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Signups not allowed for otp'));
    expect(send).toHaveBeenCalledWith('phone', '+32476123456');
  });
});

describe('PhoneInput', () => {
  function Stored({ initial, onChange }: { initial: string; onChange: (v: string) => void }) {
    const [value, setValue] = useState(initial);
    return <PhoneInput value={value} onChange={(v) => (setValue(v), onChange(v))} language="en" id="p" />;
  }

  it('never erases a stored number of an unlisted country when shown', () => {
    const onChange = vi.fn();
    render(<Stored initial="+12025550123" onChange={onChange} />);
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Country calling code' })).toBeTruthy();
  });

  it('shows a stored number of an unlisted country in full, where typing edits it', () => {
    vi.spyOn(navigator, 'languages', 'get').mockReturnValue(['fr-BE']);
    try {
      const onChange = vi.fn();
      render(<Stored initial="+12025550123" onChange={onChange} />);
      const field = document.getElementById('p') as HTMLInputElement;
      expect(field.value).toBe('+12025550123');
      expect(screen.getByRole('button', { name: 'Country calling code' })).toBeTruthy();
      fireEvent.change(field, { target: { value: '+120255501234' } });
      expect(onChange).toHaveBeenLastCalledWith('+120255501234');
    } finally {
      vi.restoreAllMocks();
    }
  });

  it('chooses a country from its list by keyboard: letters, arrows, Enter, Escape', () => {
    const onChange = vi.fn();
    render(<Stored initial="+33612345678" onChange={onChange} />);
    const button = screen.getByRole('button', { name: 'France (+33)' });
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    const list = screen.getByRole('listbox', { name: 'Country calling code' });
    expect(document.activeElement).toBe(list);
    const active = () => document.getElementById(list.getAttribute('aria-activedescendant') ?? '')?.textContent;
    expect(active()).toContain('France');
    fireEvent.keyDown(list, { key: 'l' });
    expect(active()).toContain('Luxembourg');
    fireEvent.keyDown(list, { key: 'ArrowDown' });
    expect(active()).toContain('Spain');
    fireEvent.keyDown(list, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith('+34612345678');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Spain (+34)' }));
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    fireEvent.keyDown(screen.getByRole('listbox'), { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('shows a listed number split into its country and national digits', () => {
    render(<Stored initial="+352621234567" onChange={() => {}} />);
    expect(screen.getByRole('button', { name: 'Luxembourg (+352)' })).toBeTruthy();
    expect((document.getElementById('p') as HTMLInputElement).value).toBe('621234567');
  });

  it('takes only digits and spaces as typed and reports the whole number', () => {
    const onChange = vi.fn();
    render(<Stored initial="+33" onChange={onChange} />);
    fireEvent.change(document.getElementById('p')!, { target: { value: '6 12-ab34' } });
    expect((document.getElementById('p') as HTMLInputElement).value).toBe('6 1234');
    expect(onChange).toHaveBeenLastCalledWith('+3361234');
  });
});
