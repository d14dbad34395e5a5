import { afterEach, describe, expect, it, vi } from 'vitest';
import { agentByHandle, forgetUndeliveredLinks, parseNewThreadLink, watchDeepLinks } from './deepLinks';
import { LeadFlag } from './LeadFlag';
import { onMenu, sendMenu, settingsTabOfMenu } from './menus';
import { flush, installFakeShell, removeFakeShell, setUserAgent } from '../test/fakeShell';

const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';

describe('parseNewThreadLink', () => {
  it.each([
    ['VELL://NEW/?agent=@@Alex&title=  Hello   world &text=a%0D%0Ab', { agent: 'alex', title: 'Hello world', text: 'a\nb' }],
    ['  vell://new?agent=mia&text=one%0Dtwo#frag  ', { agent: 'mia', title: null, text: 'one\ntwo' }],
    ['vell://new?agent=%20@bo%20&title=%20%20', { agent: 'bo', title: null, text: '' }],
    ['vell://new', null],
    ['vell://new?title=Hi', null],
    ['vell://new?agent=@@', null],
    ['vell://newer?agent=alex', null],
    ['vell://new/extra?agent=alex', null],
    ['https://new?agent=alex', null],
  ])('%j gives %j', (link, parsed) => {
    expect(parseNewThreadLink(link)).toEqual(parsed);
  });

  it('cuts a long title to 120 characters, then trims it', () => {
    const title = `${'a'.repeat(119)} ${'b'.repeat(80)}`;
    expect(parseNewThreadLink(`vell://new?agent=a&title=${title}`)!.title).toBe('a'.repeat(119));
    expect(parseNewThreadLink(`vell://new?agent=a&title=${'c'.repeat(200)}`)!.title).toHaveLength(120);
  });

  it('never cuts a character in two', () => {
    const title = '😀'.repeat(130);
    const cut = parseNewThreadLink(`vell://new?agent=a&title=${encodeURIComponent(title)}`)!.title!;
    expect(Array.from(cut)).toHaveLength(120);
    expect(cut).toBe('😀'.repeat(120));
  });
});

describe('agentByHandle', () => {
  const agents = [
    { id: 1, handle: 'Alex', active: false },
    { id: 2, handle: 'alex', active: true },
    { id: 3, handle: 'ALEX', active: true },
  ];
  it('finds the first active agent with that handle, ignoring case', () => {
    expect(agentByHandle(agents, 'alex')?.id).toBe(2);
    expect(agentByHandle(agents, 'mia')).toBeUndefined();
  });
});

describe('watchDeepLinks', () => {
  afterEach(() => {
    removeFakeShell();
    forgetUndeliveredLinks();
    vi.restoreAllMocks();
  });

  it('takes the link at start and on every app-link, not without a space', async () => {
    const links = ['vell://new?agent=a', null, 'vell://new?agent=b'];
    const shell = installFakeShell({ link_take: () => links.shift() ?? null });
    setUserAgent(LINUX);
    const seen: string[] = [];
    expect(watchDeepLinks(null, (l) => seen.push(l))).toBeTypeOf('function');
    expect(shell.commands()).toEqual([]);
    const stop = watchDeepLinks('space-1', (l) => seen.push(l));
    await flush();
    shell.emit('app-link');
    await flush();
    shell.emit('app-link');
    await flush();
    expect(seen).toEqual(['vell://new?agent=a', 'vell://new?agent=b']);
    stop();
    expect(shell.listenerCount('app-link')).toBe(0);
  });

  it('hands a link taken while no one watches to the next watcher, never dropping it', async () => {
    let answer: (link: string) => void = () => {};
    installFakeShell({ link_take: () => new Promise<string>((resolve) => (answer = resolve)) });
    setUserAgent(LINUX);
    const first = vi.fn();
    const stop = watchDeepLinks('space-1', first);
    stop(); // the space changed before the native side answered
    answer('vell://new?agent=late');
    await flush();
    expect(first).not.toHaveBeenCalled();
    const second = vi.fn();
    watchDeepLinks('space-2', second);
    expect(second).toHaveBeenCalledWith('vell://new?agent=late');
  });
});

describe('LeadFlag', () => {
  afterEach(() => {
    removeFakeShell();
    vi.restoreAllMocks();
  });

  it('is false until answered and asks again on every window-lead event', async () => {
    let lead = false;
    const shell = installFakeShell({ window_is_lead: () => lead });
    setUserAgent(LINUX);
    const changes: boolean[] = [];
    const flag = new LeadFlag((value) => changes.push(value));
    const stop = flag.start();
    expect(flag.value).toBe(false);
    await flush();
    lead = true;
    shell.emit('window-lead', 'vell-2');
    await flush();
    expect(changes).toEqual([true]);
    expect(shell.commands().filter((c) => c === 'window_is_lead')).toHaveLength(2);
    stop();
    lead = false;
    shell.emit('window-lead', 'vell-3');
    await flush();
    expect(changes).toEqual([true]);
  });
});

describe('menus', () => {
  afterEach(() => removeFakeShell());

  it.each([
    ['settings', ''],
    ['settings:connectors', 'connectors'],
    ['sign-out', null],
    ['settingsx', null],
  ])('settingsTabOfMenu(%j) is %j', (id, tab) => {
    expect(settingsTabOfMenu(id)).toBe(tab);
  });

  it('hears the page and the native menu until stopped', async () => {
    const shell = installFakeShell({});
    const ids: string[] = [];
    const stop = onMenu((id) => ids.push(id));
    await flush();
    sendMenu('settings:people');
    shell.emit('menu', 'new-thread');
    stop();
    sendMenu('record');
    shell.emit('menu', 'record');
    expect(ids).toEqual(['settings:people', 'new-thread']);
  });
});
