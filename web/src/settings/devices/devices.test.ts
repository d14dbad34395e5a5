import { describe, expect, it } from 'vitest';
import type { RunnerStatus } from '../../bridge';
import { en } from '../../texts/en';
import type { DeviceRow, RunnerRow } from '../settingsRows';
import { computerTexts, deviceIcon, deviceList, isOnline, logTailText, matchRunner, platformName, runnerLines, seenText, servesElsewhere, startSpace } from './deviceRules';

const now = Date.parse('2026-12-26T12:00:00Z');
const ago = (minutes: number) => new Date(now - minutes * 60_000).toISOString();
const status = (fields: Partial<RunnerStatus> = {}): RunnerStatus => ({
  paired: true, running: false, pid: null, managed: false, name: 'work-box', runner_id: null, keys: [], log_tail: '', ...fields,
});
const runner = (fields: Partial<RunnerRow>): RunnerRow => ({ id: 'r1', family_id: 's', name: 'work-box', capabilities: null, last_seen_at: null, ...fields });
const computer = computerTexts(en, 'desktop');

describe('online', () => {
  it.each([
    [ago(2), true],
    [ago(2.99), true],
    [ago(3), false],
    [ago(60), false],
    [null, false],
    ['not a time', false],
  ])('seen at %s is online: %s', (time, online) => {
    expect(isOnline(time, now)).toBe(online);
  });

  it.each([
    [{ online: true, seen: ago(1) }, 'online'],
    [{ online: false, seen: '2026-12-26T11:57:00Z' }, 'offline · 11:57'],
    [{ online: false, seen: null }, 'offline · never seen'],
  ])('%j reads %s', (row, text) => {
    expect(seenText(row, en, (time) => time.toISOString().slice(11, 16))).toBe(text);
  });
});

describe('this computer', () => {
  it.each([
    ['before the first status', null, null, 'This computer', ''],
    ['running, started here', status({ running: true, pid: 42, managed: true }), null, 'work-box · this device', 'runner running (pid 42)'],
    ['running, started outside', status({ running: true, pid: 42 }), null, 'work-box · this device', 'runner running (pid 42, started outside the app)'],
    ['stopped', status(), runner({ name: 'Olivia laptop', capabilities: { claude: '2.1' } }), 'Olivia laptop · this device', 'runner stopped · 2.1'],
    ['not paired', status({ paired: false }), null, 'work-box · this device', 'not paired yet'],
  ] as const)('%s', (_case, given, matched, title, detail) => {
    expect(runnerLines(given, matched, en, computer)).toEqual({ title, detail });
  });

  it.each([
    ['macos', 'This Mac', 'key on this Mac'],
    ['desktop', 'This computer', 'key on this computer'],
    ['windows', 'This computer', 'key on this computer'],
  ] as const)('on %s it is called %s', (platform, name, key) => {
    const words = computerTexts(en, platform);
    expect([words.thisComputer, words.keyHere]).toEqual([name, key]);
    expect(words.pairIntro).toContain(name.replace('This', 'this'));
  });

  it('is matched by id, else by name', () => {
    const runners = [runner({ id: 'a', name: 'other' }), runner({ id: 'b', name: 'work-box' })];
    expect(matchRunner(status({ runner_id: 'a' }), runners)?.id).toBe('a');
    expect(matchRunner(status({ runner_id: 'zz' }), runners)?.id).toBe('b');
    expect(matchRunner(status({ runner_id: 'zz', name: 'nobody' }), runners)).toBeNull();
  });

  it('serves another space only when paired and registered for none of these runners', () => {
    expect(servesElsewhere(status({ runner_id: 'zz' }), null)).toBe(true);
    expect(servesElsewhere(status({ runner_id: 'zz' }), runner({}))).toBe(false);
    expect(servesElsewhere(status({ runner_id: null }), null)).toBe(false);
    expect(servesElsewhere(status({ paired: false, runner_id: 'zz' }), null)).toBe(false);
  });

  it('registers for the space only when it has no runner yet', () => {
    expect(startSpace(status({ runner_id: null }), 's1')).toBe('s1');
    expect(startSpace(status({ runner_id: 'r1' }), 's1')).toBeNull();
  });

  it.each([
    ['a\nb', 'a\nb'],
    [['a', 'b'], 'a\nb'],
    [null, ''],
  ] as const)('the log tail %j reads %j', (tail, text) => {
    expect(logTailText(status({ log_tail: tail as RunnerStatus['log_tail'] }))).toBe(text);
  });
});

describe('the devices list', () => {
  const device = (fields: Partial<DeviceRow>): DeviceRow => ({ id: 'd', account_id: 'me', name: '', platform: 'ios', runner_id: null, last_seen_at: ago(10), ...fields });

  it.each([
    ['ios', 'phone'], ['android', 'phone'], ['macos', 'laptop'], ['desktop', 'laptop'], ['windows', 'monitor'], ['web', 'monitor'],
  ])('a %s device shows a %s', (platform, icon) => {
    expect(deviceIcon(platform)).toBe(icon);
  });

  it.each([
    ['ios', 'iOS'], ['android', 'Android'], ['macos', 'macOS'], ['linux', 'Linux'], ['windows', 'Windows'],
    ['desktop', 'desktop'], ['', ''], ['constructor', 'constructor'],
  ])('the platform %j reads %j', (platform, name) => {
    expect(platformName(platform)).toBe(name);
  });

  it('lists the account\'s other devices, then the runners no device names', () => {
    const runners = [
      runner({ id: 'r-phone', name: 'studio', capabilities: { claude: '2.1' }, last_seen_at: ago(1) }),
      runner({ id: 'r-here', name: 'this-box' }),
      runner({ id: 'r-loose', name: 'cellar', last_seen_at: null }),
    ];
    const devices = [
      device({ id: 'here', runner_id: 'r-here', platform: 'desktop' }),
      device({ id: 'phone', name: 'iPhone', platform: 'ios', last_seen_at: ago(2) }),
      device({ id: 'mac', name: 'Mac', platform: 'macos', runner_id: 'r-phone', last_seen_at: ago(30) }),
      device({ id: 'someone-else', account_id: 'other', name: 'Not mine', platform: 'web' }),
      device({ id: 'bare', name: '', platform: '' }),
    ];
    const rows = deviceList({ devices, runners, me: 'me', thisInstall: 'here', identified: 'r-here', now, runsAgents: en.runsAgents });
    expect(rows.map((row) => [row.name, row.icon, row.detail, row.online])).toEqual([
      ['iPhone', 'phone', 'iOS', true],
      ['studio', 'laptop', 'runs the agents · 2.1', true],
      ['—', 'monitor', '', false],
      ['cellar', 'laptop', 'runs the agents', false],
    ]);
    expect(rows.at(-1)?.seen).toBeNull();
  });
});
