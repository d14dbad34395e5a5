import { afterEach, describe, expect, it, vi } from 'vitest';
import { platformOf } from './platform';
import { askIsLead, isAppFocused, openAppWindow, reportWindowThread, showBadge, takePendingLink, threadFromWindowUrl } from './windows';
import { installFakeShell, removeFakeShell, setUserAgent } from '../test/fakeShell';

const UA = {
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15',
  ipad: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 Chrome/120 Safari/537.36',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120 Safari/537.36',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
};

describe('platformOf', () => {
  it.each([
    [UA.iphone, 0, false, 'ios'],
    [UA.ipad, 5, true, 'ios'],
    [UA.ipad, 0, false, 'web-macos'],
    [UA.android, 5, false, 'android'],
    [UA.mac, 0, true, 'macos'],
    [UA.mac, 0, false, 'web-macos'],
    [UA.windows, 0, false, 'windows'],
    [UA.windows, 0, true, 'windows'],
    [UA.linux, 0, true, 'desktop'],
    [UA.linux, 0, false, 'web'],
  ])('%s with %i touch points (shell %s) is %s', (ua, touch, shell, platform) => {
    expect(platformOf(ua, touch, shell)).toBe(platform);
  });
});

describe('in a browser', () => {
  afterEach(() => vi.restoreAllMocks());

  it('on Windows is not the desktop program: no command, fixed answers', async () => {
    setUserAgent(UA.windows);
    const invoke = vi.fn();
    expect(await askIsLead()).toBe(true);
    expect(threadFromWindowUrl()).toBeNull();
    expect(await takePendingLink()).toBeNull();
    reportWindowThread('t1');
    showBadge(3);
    expect(new URLSearchParams(location.search).get('thread')).toBeNull();
    await expect(openAppWindow('t1')).rejects.toThrow();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('counts the page as focused only when it is visible and has focus', async () => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    expect(await isAppFocused()).toBe(true);
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    expect(await isAppFocused()).toBe(false);
  });
});

describe('in the desktop program', () => {
  afterEach(() => {
    removeFakeShell();
    vi.restoreAllMocks();
    history.replaceState(null, '', '/');
  });

  it('reads and reports the window thread without adding a history entry', async () => {
    const shell = installFakeShell({ window_thread: null });
    setUserAgent(UA.linux);
    history.replaceState(null, '', '/index.html?thread=abc&x=1');
    expect(threadFromWindowUrl()).toBe('abc');
    const entries = history.length;
    reportWindowThread('def');
    expect(location.search).toBe('?thread=def&x=1');
    reportWindowThread(null);
    expect(location.search).toBe('?x=1');
    expect(history.length).toBe(entries);
    expect(shell.invoke.mock.calls).toEqual([
      ['window_thread', { thread: 'def' }, undefined],
      ['window_thread', { thread: null }, undefined],
    ]);
  });

  it('absorbs failures: lead on failure, document focus, no link', async () => {
    installFakeShell({});
    setUserAgent(UA.linux);
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    expect(await askIsLead()).toBe(true);
    expect(await isAppFocused()).toBe(false);
    expect(await takePendingLink()).toBeNull();
    expect(() => reportWindowThread('t')).not.toThrow();
  });

  it('passes the answers through', async () => {
    installFakeShell({ window_is_lead: false, app_focused: true, link_take: 'vell://new?agent=alex' });
    setUserAgent(UA.linux);
    expect(await askIsLead()).toBe(false);
    expect(await isAppFocused()).toBe(true);
    expect(await takePendingLink()).toBe('vell://new?agent=alex');
  });

  it('removes the badge at 0 instead of showing 0', async () => {
    const shell = installFakeShell({ 'plugin:window|set_badge_count': null });
    setUserAgent(UA.linux);
    showBadge(3);
    showBadge(0);
    expect(shell.invoke.mock.calls.map(([, args]) => args)).toEqual([{ value: 3 }, { value: null }]);
  });
});
