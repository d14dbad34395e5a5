import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../test/fakeShell';
import { hasShell, invoke, notification, opener, processControl, setBadgeCount, shellFetch, updater } from '.';

afterEach(removeFakeShell);

const toBase64 = (text: string) => btoa(text);

describe('the script interface', () => {
  it('is present only where the program installed it', async () => {
    expect(hasShell()).toBe(false);
    await expect(invoke('window_is_lead')).rejects.toThrow('not running inside the desktop program');
    installFakeShell({ window_is_lead: true });
    expect(hasShell()).toBe(true);
    expect(await invoke('window_is_lead')).toBe(true);
  });

  it('rejects with the command error text as it is', async () => {
    installFakeShell();
    await expect(invoke('tamo_save_keys', {})).rejects.toBe('Command tamo_save_keys not found');
  });

  it('names the plug-in commands as the program does', async () => {
    const shell = installFakeShell({
      'plugin:notification|notify': null,
      'plugin:updater|check': { version: '0.3.49', currentVersion: '0.3.48' },
      'plugin:opener|open_url': null,
      'plugin:window|set_badge_count': null,
      'plugin:process|restart': () => new Promise(() => {}),
    });
    await notification.notify('Ada', 'Lunch?');
    expect(await updater.check()).toEqual({ version: '0.3.49', currentVersion: '0.3.48' });
    await opener.openUrl('mailto:ada@example.com');
    await setBadgeCount(0);
    void processControl.restart();
    await vi.waitFor(() => expect(shell.commands()).toContain('plugin:process|restart'));
    expect(shell.invoke.mock.calls.map(([cmd, args]) => [cmd, args])).toEqual([
      ['plugin:notification|notify', { options: { title: 'Ada', body: 'Lunch?' } }],
      ['plugin:updater|check', undefined],
      ['plugin:opener|open_url', { url: 'mailto:ada@example.com' }],
      ['plugin:window|set_badge_count', { value: null }],
      ['plugin:process|restart', undefined],
    ]);
  });
});

describe('the program-side fetch', () => {
  it('answers a Response with the status, headers, final address and body', async () => {
    const shell = installFakeShell({
      'plugin:http|fetch': 7,
      'plugin:http|fetch_send': {
        status: 200,
        statusText: 'OK',
        url: 'https://example.com/final',
        headers: [['content-type', 'text/html'], ['x-frame-options', 'DENY']],
        rid: 8,
      },
      'plugin:http|fetch_read_body': toBase64('<title>Hi</title>'),
    });
    const response = await shellFetch('https://example.com/start', { headers: { Accept: 'text/html' } });
    expect(response.status).toBe(200);
    expect(response.url).toBe('https://example.com/final');
    expect(response.headers.get('x-frame-options')).toBe('DENY');
    expect(await response.text()).toBe('<title>Hi</title>');
    expect(shell.invoke.mock.calls[0].slice(0, 2)).toEqual([
      'plugin:http|fetch',
      {
        clientConfig: {
          method: 'GET',
          url: 'https://example.com/start',
          headers: [['accept', 'text/html']],
          data: null,
          connectTimeout: null,
        },
      },
    ]);
    expect(shell.invoke.mock.calls.slice(1).map(([cmd, args]) => [cmd, args])).toEqual([
      ['plugin:http|fetch_send', { rid: 7 }],
      ['plugin:http|fetch_read_body', { rid: 8 }],
    ]);
  });

  it('passes the refusal of an address outside the scope on', async () => {
    installFakeShell({
      'plugin:http|fetch': () => {
        throw 'url not allowed on the configured scope: http://example.com/';
      },
    });
    await expect(shellFetch('http://example.com/')).rejects.toBe('url not allowed on the configured scope: http://example.com/');
  });

  it('cancels the request when the signal aborts', async () => {
    let finish: (value: unknown) => void = () => {};
    const shell = installFakeShell({
      'plugin:http|fetch': 3,
      'plugin:http|fetch_send': () => new Promise((resolve) => (finish = resolve)),
      'plugin:http|fetch_cancel': () => {
        finish({ status: 200, statusText: 'OK', url: 'https://example.com/', headers: [], rid: 4 });
        return null;
      },
      'plugin:http|fetch_cancel_body': null,
    });
    const controller = new AbortController();
    const pending = shellFetch('https://example.com/', { signal: controller.signal });
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
    expect(shell.commands()).toContain('plugin:http|fetch_cancel');
  });
});
