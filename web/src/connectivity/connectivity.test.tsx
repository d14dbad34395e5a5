import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { getConnectivity, markOffline, markOnline, requestRefresh, resetConnectivity, subscribeConnectivity, updateConnectivity } from './connectivity';
import { AwayDetector } from './away';
import { channelStatusWatcher } from './channels';
import { offlineTime } from './offlineTime';
import { OfflineBanner } from './OfflineBanner';
import { UpdateBanner } from './UpdateBanner';
import { checkForUpdate, forgetUpdateLater, type FoundUpdate } from './update';
import { installFakeShell, removeFakeShell } from '../test/fakeShell';
import { failureText, isMissingFeature, isOfflineError, isRefusal, retryWithoutColumn } from '../backend/errors';
import { TextTable } from '../texts/table';

const texts = TextTable.en;

describe('Connectivity', () => {
  beforeEach(() => resetConnectivity());
  afterEach(() => vi.useRealTimers());

  it('adds a generation when coming back online, even without a refresh', () => {
    const seen: number[] = [];
    subscribeConnectivity((state) => seen.push(state.generation));
    markOffline(new Date('2026-12-21T09:00:00Z'));
    expect(getConnectivity()).toMatchObject({ online: false, generation: 0 });
    markOnline();
    expect(getConnectivity()).toEqual({ online: true, since: null, generation: 1 });
    markOnline();
    updateConnectivity({ online: true });
    expect(seen).toEqual([0, 1]);
  });

  it('keeps the time it already holds when marked offline without one', () => {
    const since = new Date('2026-12-21T09:00:00Z');
    markOffline(since);
    markOffline();
    expect(getConnectivity().since).toEqual(since);
  });

  it('turns a burst of refreshes into one now and one after 10 seconds', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    requestRefresh();
    vi.advanceTimersByTime(300);
    requestRefresh();
    vi.advanceTimersByTime(300);
    requestRefresh();
    expect(getConnectivity().generation).toBe(1);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(9_399);
    expect(getConnectivity().generation).toBe(1);
    vi.advanceTimersByTime(1);
    expect(getConnectivity().generation).toBe(2);
    vi.advanceTimersByTime(60_000);
    expect(getConnectivity().generation).toBe(2);
  });
});

describe('AwayDetector', () => {
  it.each([
    [59_000, 0],
    [60_000, 1],
  ])('a page away for %i ms reloads %i times on return', (awayFor, reloads) => {
    const refresh = vi.fn();
    const detector = new AwayDetector(refresh, 0);
    detector.away(1_000);
    detector.away(20_000); // the first departure counts
    detector.seen(1_000 + awayFor);
    detector.seen(1_000 + awayFor + 100_000); // forgotten after being seen
    expect(refresh).toHaveBeenCalledTimes(reloads);
  });

  it('reloads on the first tick after a sleep', () => {
    const refresh = vi.fn();
    const detector = new AwayDetector(refresh, 0);
    detector.tick(15_000);
    detector.tick(30_000);
    expect(refresh).not.toHaveBeenCalled();
    detector.tick(30_000 + 5 * 60_000);
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});

describe('channelStatusWatcher', () => {
  it('reloads on every subscription but the first, and on errors and time-outs; the first says it joined, once', () => {
    const refresh = vi.fn();
    const joined = vi.fn();
    const watch = channelStatusWatcher(refresh, joined);
    watch('SUBSCRIBED');
    expect(refresh).not.toHaveBeenCalled();
    expect(joined).toHaveBeenCalledTimes(1);
    watch('CLOSED');
    watch('CHANNEL_ERROR');
    watch('TIMED_OUT');
    watch('SUBSCRIBED');
    expect(refresh).toHaveBeenCalledTimes(3);
    expect(joined).toHaveBeenCalledTimes(1);
    const other = channelStatusWatcher(refresh);
    other('SUBSCRIBED');
    expect(refresh).toHaveBeenCalledTimes(3);
  });
});

describe('back-end failures', () => {
  it.each([
    // No answer at all: the table client's failed fetch, a thrown fetch, the sign-in client's.
    [{ message: 'TypeError: Failed to fetch', code: '' }, 0, true, false, false],
    [{ message: 'TypeError: fetch failed', code: '', details: '', hint: '' }, undefined, true, false, false],
    [new TypeError('Failed to fetch'), undefined, true, false, false],
    [{ name: 'AuthRetryableFetchError', message: 'Failed to fetch', status: 0 }, undefined, true, false, false],
    // Answers: with a code, or without one (a refused key, plain text, a proxy's error page).
    [{ code: '42703', message: 'column does not exist' }, 400, false, true, false],
    [{ code: 'PGRST204', message: 'no column' }, undefined, false, true, false],
    [{ code: '23505', message: 'duplicate' }, 409, false, false, true],
    [{ message: 'Invalid API key' }, 401, false, false, true],
    [{ message: 'Invalid API key' }, undefined, false, false, true],
    [{ message: 'Unauthorized' }, 401, false, false, true],
    [{ message: '<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>' }, 502, false, false, true],
    [{ name: 'AuthRetryableFetchError', message: 'Bad gateway', status: 502 }, undefined, false, false, true],
    [{ name: 'FunctionsHttpError', message: 'non-2xx', context: { status: 403 } }, undefined, false, false, true],
    [null, undefined, false, false, false],
  ])('%j (status %s): offline %s, missing feature %s, refusal %s', (error, status, offline, missing, refusal) => {
    expect(isOfflineError(error, status)).toBe(offline);
    expect(isMissingFeature(error)).toBe(missing);
    expect(isRefusal(error, status)).toBe(refusal);
  });

  it.each([
    [{ message: 'Invalid API key' }, 401, 'Invalid API key (HTTP 401)'],
    [{ message: '<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>' }, 502, '502 Bad Gateway (HTTP 502)'],
    [{ message: '' }, 503, 'HTTP 503'],
    [{ message: 'TypeError: Failed to fetch', code: '' }, 0, 'TypeError: Failed to fetch'],
  ])('words %j (status %s) as %j', (error, status, text) => {
    expect(failureText(error, status)).toBe(text);
  });

  it('sends a message again without the newer column on PGRST204 only', async () => {
    const attempt = vi.fn(async (row: { body: string; handed_to?: string[] }) =>
      'handed_to' in row ? { data: null, error: { code: 'PGRST204', message: 'no handed_to' } } : { data: row, error: null },
    );
    const result = await retryWithoutColumn({ body: 'hi', handed_to: ['a'] }, 'handed_to', attempt);
    expect(result).toEqual({ data: { body: 'hi' }, error: null });
    expect(attempt).toHaveBeenCalledTimes(2);
    const refused = vi.fn(async () => ({ data: null, error: { code: '42703', message: 'x' } }));
    await retryWithoutColumn({ body: 'hi', handed_to: ['a'] }, 'handed_to', refused);
    expect(refused).toHaveBeenCalledTimes(1);
  });
});

describe('offlineTime', () => {
  it('shows only the time for today and the day for another day', () => {
    const now = new Date(2026, 11, 21, 15, 0);
    expect(offlineTime(new Date(2026, 11, 21, 9, 5), now, 'en-GB')).toBe('09:05');
    expect(offlineTime(new Date(2026, 11, 20, 18, 30), now, 'en-GB')).toBe('Sunday 20 December at 18:30');
  });
});

describe('OfflineBanner', () => {
  beforeEach(() => resetConnectivity());

  it('is hidden online and says since when the threads date while offline', () => {
    render(<OfflineBanner texts={texts} />);
    expect(screen.queryByRole('status')).toBeNull();
    act(() => markOffline());
    expect(screen.getByRole('status').textContent).toBe('Offline · the threads kept on this device');
    act(() => markOffline(new Date()));
    expect(screen.getByRole('status').textContent).toMatch(/^Offline · threads as read at \d\d:\d\d/);
    act(() => markOnline());
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('UpdateBanner', () => {
  beforeEach(() => forgetUpdateLater());
  afterEach(() => vi.useRealTimers());

  const found = (install: () => Promise<void> = async () => {}): FoundUpdate => ({ version: '0.3.49', install });

  it('hides for the page life after "Later"', async () => {
    render(<UpdateBanner texts={texts} check={async () => found()} />);
    expect(await screen.findByText('Vell 0.3.49 is available.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByText('Vell 0.3.49 is available.')).toBeNull();
  });

  it('stays hidden after "Later" when the window loses the lead and gets it back', async () => {
    const check = vi.fn(async () => found());
    const first = render(<UpdateBanner texts={texts} check={check} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Later' }));
    first.unmount(); // the lead went to another window
    render(<UpdateBanner texts={texts} check={check} />);
    await waitFor(() => expect(check).toHaveBeenCalledTimes(2));
    expect(screen.queryByText('Vell 0.3.49 is available.')).toBeNull();
  });

  it('says in the log what failed when a check fails, and shows nothing', async () => {
    installFakeShell({
      'plugin:updater|check': () => {
        throw new Error('manifest unreadable');
      },
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      expect(await checkForUpdate()).toBeNull();
      expect(warn).toHaveBeenCalledWith('update check', expect.anything());
      expect(String(warn.mock.calls[0][1])).toContain('manifest unreadable');
    } finally {
      warn.mockRestore();
      removeFakeShell();
    }
  });

  it('keeps a found update when a later check finds nothing', async () => {
    vi.useFakeTimers();
    const answers = [found(), null];
    const check = vi.fn(async () => answers.shift() ?? null);
    render(<UpdateBanner texts={texts} check={check} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Vell 0.3.49 is available.')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(21_600_000));
    expect(check).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Vell 0.3.49 is available.')).toBeTruthy();
  });

  it('leaves the banner as it was when the install fails', async () => {
    let fail: (error: Error) => void = () => {};
    const install = () => new Promise<void>((_, reject) => (fail = reject));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<UpdateBanner texts={texts} check={async () => found(install)} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Update and restart' }));
    const busy = screen.getByRole('button', { name: 'Updating…' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    await act(async () => fail(new Error('bad signature')));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Update and restart' }) as HTMLButtonElement).disabled).toBe(false));
    expect(screen.getByText('Vell 0.3.49 is available.')).toBeTruthy();
  });

  it('never looks for an update in a browser', async () => {
    expect(await checkForUpdate()).toBeNull();
  });
});
