import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BackendClient } from '../backend/client';
import { currentPlatform, isDesktop, isIosShell } from './platform';
import { notificationsWanted, notifyDesktop } from './notifications';
import { onPushClicked } from './windows';
import { flush, installFakeShell, removeFakeShell, setUserAgent } from '../test/fakeShell';

const UA = {
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120 Safari/537.36',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15',
};

/** The browser's notification facility, with a permission the test sets and a request answer. */
function stubBrowserNotifications(permission: NotificationPermission, answer: NotificationPermission = permission) {
  const shown: { title: string; body?: string }[] = [];
  class FakeNotification {
    static permission = permission;
    static requestPermission = vi.fn(async () => {
      FakeNotification.permission = answer;
      return answer;
    });
    constructor(title: string, options?: NotificationOptions) {
      shown.push({ title, body: options?.body });
    }
  }
  vi.stubGlobal('Notification', FakeNotification);
  return { shown, requestPermission: FakeNotification.requestPermission };
}

function pageFocused(focused: boolean) {
  vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
}

afterEach(() => {
  removeFakeShell();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('notifyDesktop in a browser', () => {
  it('is on Windows not the desktop program', () => {
    setUserAgent(UA.windows);
    expect(currentPlatform()).toBe('windows');
    expect(isDesktop()).toBe(false);
    expect(isIosShell()).toBe(false);
  });

  it('asks a permission still undecided, then shows the notification', async () => {
    pageFocused(false);
    const browser = stubBrowserNotifications('default', 'granted');
    await notifyDesktop('Alex', 'The invoice is ready');
    expect(browser.requestPermission).toHaveBeenCalledTimes(1);
    expect(browser.shown).toEqual([{ title: 'Alex', body: 'The invoice is ready' }]);
  });

  it('asks nothing and shows nothing once the permission is denied', async () => {
    pageFocused(false);
    const browser = stubBrowserNotifications('denied');
    await notifyDesktop('Alex', 'Hello');
    expect(browser.requestPermission).not.toHaveBeenCalled();
    expect(browser.shown).toEqual([]);
  });

  it('shows nothing while the user works in the page', async () => {
    pageFocused(true);
    const browser = stubBrowserNotifications('granted');
    await notifyDesktop('Alex', 'Hello');
    expect(browser.shown).toEqual([]);
  });
});

describe('notifyDesktop in a shell', () => {
  it('asks the permission each time it is missing, and sends only once granted', async () => {
    let answer = 'denied';
    const shell = installFakeShell({
      app_focused: false,
      'plugin:notification|is_permission_granted': false,
      'plugin:notification|request_permission': () => answer,
      'plugin:notification|notify': null,
    });
    setUserAgent(UA.linux);
    await notifyDesktop('Alex', 'Hello');
    expect(shell.commands()).not.toContain('plugin:notification|notify');
    answer = 'granted';
    await notifyDesktop('Alex', 'Hello');
    expect(shell.commands().filter((cmd) => cmd === 'plugin:notification|request_permission')).toHaveLength(2);
    expect(shell.invoke.mock.calls.at(-1)).toEqual(['plugin:notification|notify', { options: { title: 'Alex', body: 'Hello' } }, undefined]);
  });

  it('sends nothing while one of the program windows has focus', async () => {
    const shell = installFakeShell({ app_focused: true, 'plugin:notification|is_permission_granted': true, 'plugin:notification|notify': null });
    setUserAgent(UA.linux);
    await notifyDesktop('Alex', 'Hello');
    expect(shell.commands()).toEqual(['app_focused']);
  });

  it('shows nothing in the iOS shell, whose pushes come from the back end', async () => {
    pageFocused(false);
    const shell = installFakeShell({ 'plugin:notification|is_permission_granted': true, 'plugin:notification|notify': null });
    setUserAgent(UA.iphone);
    expect(isIosShell()).toBe(true);
    await notifyDesktop('Alex', 'Hello');
    expect(shell.commands()).toEqual([]);
  });
});

describe('notificationsWanted', () => {
  function clientAnswering(answer: () => Promise<{ data: unknown; error: unknown }>) {
    const maybeSingle = vi.fn(answer);
    const eq = vi.fn(() => ({ maybeSingle }));
    const select = vi.fn(() => ({ eq }));
    const from = vi.fn(() => ({ select }));
    return { client: { from } as unknown as BackendClient, from, select, eq };
  }

  it.each([
    ['a row that says false', { data: { notifications: false }, error: null }, false],
    ['a row that says true', { data: { notifications: true }, error: null }, true],
    ['a row without a value', { data: { notifications: null }, error: null }, true],
    ['no row', { data: null, error: null }, true],
    ['a failed read', { data: null, error: { code: '', message: 'Failed to fetch' } }, true],
  ])('%s gives %s', async (_case, answer, wanted) => {
    const { client, from, select, eq } = clientAnswering(async () => answer);
    expect(await notificationsWanted(client, 'u1')).toBe(wanted);
    expect(from).toHaveBeenCalledWith('accounts');
    expect(select).toHaveBeenCalledWith('notifications');
    expect(eq).toHaveBeenCalledWith('id', 'u1');
  });

  it('counts as on without a user or when the read throws', async () => {
    const { client, from } = clientAnswering(async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(await notificationsWanted(client, null)).toBe(true);
    expect(from).not.toHaveBeenCalled();
    expect(await notificationsWanted(client, 'u1')).toBe(true);
  });
});

describe('onPushClicked', () => {
  it('hands over the thread of every tapped push in the iOS shell, until stopped', async () => {
    const shell = installFakeShell();
    setUserAgent(UA.iphone);
    const threads: string[] = [];
    const stop = onPushClicked((thread) => threads.push(thread));
    await flush();
    shell.emit('notificationClicked', { data: { conversation_id: 't1' } });
    shell.emit('notificationClicked', { data: { conversation_id: 42 } });
    shell.emit('notificationClicked', null);
    stop();
    shell.emit('notificationClicked', { data: { conversation_id: 't2' } });
    expect(threads).toEqual(['t1']);
  });

  it('listens to nothing in the desktop program', async () => {
    const shell = installFakeShell();
    setUserAgent(UA.linux);
    onPushClicked(() => {});
    await flush();
    expect(shell.listen).not.toHaveBeenCalled();
  });
});
