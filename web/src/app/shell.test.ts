import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Thread } from '../backend/records';
import { en } from '../texts/en';
import { PendingAction } from './PendingAction';
import { routePath, routeTab } from './routes';
import { badgeCount, firstThread } from './shellRules';
import { fullScreenKeyLabel, fullScreenShortcut, spaceShortcut, type KeyPress } from './shortcuts';
import { threadMenuItems } from './threadMenus';

describe('routes', () => {
  it.each([
    ['/settings', 'family'],
    ['/settings/', 'family'],
    ['/settings/agents', 'agents'],
    ['/settings/agents/', 'agents'],
    ['/settings/model-providers', 'model-providers'],
    ['/settings/Agents', null],
    ['/settingsx', null],
    ['/settings/a/b', null],
    ['/', null],
    ['/index.html', null],
    ['settings', null],
  ])('routeTab(%j) is %j', (path, tab) => {
    expect(routeTab(path, '/')).toBe(tab);
  });

  it.each([
    [null, '/'],
    ['family', '/settings'],
    ['agents', '/settings/agents'],
  ])('routePath of %j is %s', (tab, path) => {
    expect(routePath('/', tab)).toBe(path);
  });
});

const key = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, defaultPrevented: false, ...mods });

describe('the shortcut deciders', () => {
  const context = { mac: false, threadShown: true, fullScreen: false, overlayOpen: false };
  it.each([
    ['Ctrl+Shift+F toggles', key('F', { ctrlKey: true, shiftKey: true }), context, 'toggle'],
    ['already handled: nothing', key('F', { ctrlKey: true, shiftKey: true, defaultPrevented: true }), context, null],
    ['no thread shown: nothing', key('F', { ctrlKey: true, shiftKey: true }), { ...context, threadShown: false }, null],
    ['Cmd on macOS', key('F', { metaKey: true, shiftKey: true }), { ...context, mac: true }, 'toggle'],
    ['Ctrl on macOS is not it', key('F', { ctrlKey: true, shiftKey: true }), { ...context, mac: true }, null],
    ['Escape leaves full screen', key('Escape'), { ...context, fullScreen: true }, 'off'],
    ['Escape with a menu open does not', key('Escape'), { ...context, fullScreen: true, overlayOpen: true }, null],
    ['Escape outside full screen does nothing', key('Escape'), context, null],
  ])('%s', (_case, event, ctx, result) => {
    expect(fullScreenShortcut(event, ctx)).toBe(result);
  });

  const spaces = { mac: false, spaces: 3, overlayOpen: false };
  it.each([
    ['Ctrl+2 shows the second space', key('2', { ctrlKey: true }), spaces, 1],
    ['Ctrl+4 with three spaces lets the key through', key('4', { ctrlKey: true }), spaces, null],
    ['Ctrl+2 with one space lets the key through', key('2', { ctrlKey: true }), { ...spaces, spaces: 1 }, null],
    ['with Shift', key('2', { ctrlKey: true, shiftKey: true }), spaces, null],
    ['with Alt', key('2', { ctrlKey: true, altKey: true }), spaces, null],
    ['while a dialog is open', key('1', { ctrlKey: true }), { ...spaces, overlayOpen: true }, null],
    ['already handled', key('1', { ctrlKey: true, defaultPrevented: true }), spaces, null],
    ['Ctrl+0', key('0', { ctrlKey: true }), spaces, null],
    ['Cmd+1 on macOS', key('1', { metaKey: true }), { ...spaces, mac: true }, 0],
  ])('%s', (_case, event, ctx, result) => {
    expect(spaceShortcut(event, ctx)).toBe(result);
  });

  it('labels the key by platform', () => {
    expect(fullScreenKeyLabel('macos')).toBe('⌘⇧F');
    expect(fullScreenKeyLabel('web-macos')).toBe('⌘⇧F');
    expect(fullScreenKeyLabel('windows')).toBe('Ctrl+Shift+F');
  });
});

const thread = (id: string, extra: Partial<Thread> = {}): Thread => ({ id, family_id: 'f', kind: 'group', title: id, ...extra });

describe('the first thread', () => {
  const ordered = [thread('a'), thread('b')];
  const base = { loaded: true, signedIn: true, ordered, current: null, narrow: false };
  it.each([
    ['opens the first thread in order', base, 'a'],
    ['waits for the data', { ...base, loaded: false }, undefined],
    ['waits for a thread', { ...base, ordered: [] }, undefined],
    ['keeps the window’s own thread', { ...base, current: 'b' }, null],
    ['replaces a thread the space does not hold', { ...base, current: 'gone' }, 'a'],
    ['never opens by itself on a narrow window', { ...base, narrow: true }, null],
  ])('%s', (_case, input, result) => {
    expect(firstThread(input)).toBe(result);
  });
});

describe('the badge', () => {
  it('counts the threads that are not muted', () => {
    expect(badgeCount([thread('a'), thread('b', { muted: true }), thread('c')], { a: 2, b: 5, c: 1, archived: 9 })).toBe(3);
  });
});

describe('the thread menu', () => {
  const actions = Object.fromEntries(
    ['openInNewWindow', 'markRead', 'markAllRead', 'toggleFavourite', 'rename', 'members', 'toggleMute', 'archive', 'remove'].map((k) => [k, () => {}]),
  ) as Parameters<typeof threadMenuItems>[0]['actions'];
  const base = { texts: en, desktop: true, hasUnread: true, anyUnread: true, pinned: false, isOwner: true, personToPerson: false, actions };
  const labels = (input: Partial<typeof base> & { thread: Thread }) => threadMenuItems({ ...base, ...input }).map((i) => i.label);

  it('holds every item for the owner of a group in the desktop program, in order', () => {
    expect(labels({ thread: thread('g') })).toEqual([
      'Open in new window', 'Mark as read', 'Mark all as read', 'Add to Favourites', 'Rename', 'Members', 'Mute', 'Archive', 'Delete thread',
    ]);
    expect(threadMenuItems({ ...base, thread: thread('g') }).at(-1)?.danger).toBe(true);
  });

  it.each([
    ['a member in a browser, nothing unread, pinned', { thread: thread('g'), desktop: false, hasUnread: false, anyUnread: false, pinned: true, isOwner: false }, ['Remove from Favourites']],
    ['another thread unread', { thread: thread('g'), desktop: false, hasUnread: false, isOwner: false }, ['Mark all as read', 'Add to Favourites']],
    ['a person-to-person thread of the owner', { thread: thread('p', { kind: 'direct', muted: true }), desktop: false, hasUnread: false, anyUnread: false, personToPerson: true }, ['Add to Favourites', 'Unmute', 'Archive', 'Delete thread']],
    ['a direct thread with an agent', { thread: thread('d', { kind: 'direct' }), desktop: false, hasUnread: false, anyUnread: false }, ['Add to Favourites', 'Members', 'Mute', 'Archive', 'Delete thread']],
  ])('%s', (_case, input, expected) => {
    expect(labels(input)).toEqual(expected);
  });
});

describe('PendingAction', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs once after five seconds; undo runs nothing; a second start carries out the first', () => {
    const run = vi.fn();
    const action = new PendingAction<string>(run);
    action.start('a');
    vi.advanceTimersByTime(4999);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(run.mock.calls).toEqual([['a']]);
    vi.advanceTimersByTime(10_000);
    expect(run).toHaveBeenCalledTimes(1);

    action.start('b');
    action.undo();
    vi.advanceTimersByTime(10_000);
    expect(run).toHaveBeenCalledTimes(1);

    action.start('c');
    action.start('d');
    expect(run.mock.calls.at(-1)).toEqual(['c']);
    action.flush();
    expect(run.mock.calls.at(-1)).toEqual(['d']);
    vi.advanceTimersByTime(10_000);
    expect(run).toHaveBeenCalledTimes(3);
  });
});
