// The rules of the Devices tab: who is online, what each row says, and what this computer's
// runner status reads as.
import type { RunnerStatus } from '../../bridge';
import type { Platform } from '../../bridge';
import type { Texts } from '../../texts';
import type { DeviceRow, RunnerRow } from '../settingsRows';

/** How recently a device must have been seen to count as online. */
export const ONLINE_WINDOW_MS = 180_000;

export function isOnline(time: string | null | undefined, now: number): boolean {
  if (!time) return false;
  const at = Date.parse(time);
  return Number.isFinite(at) && now - at < ONLINE_WINDOW_MS;
}

/** The texts that name this computer, for the platform the program runs on. */
export function computerTexts(texts: Texts, platform: Platform) {
  const mac = platform === 'macos' || platform === 'web-macos';
  return mac
    ? { thisComputer: texts.thisMac, keyHere: texts.keyOnThisMac, elsewhere: texts.runnerElsewhere, serves: texts.runnerServes, pairIntro: texts.pairIntro }
    : {
        thisComputer: texts.thisComputer,
        keyHere: texts.keyOnThisComputer,
        elsewhere: texts.runnerElsewhereComputer,
        serves: texts.runnerServesComputer,
        pairIntro: texts.pairIntroComputer,
      };
}

export type ComputerTexts = ReturnType<typeof computerTexts>;

/** The space's runner this computer is: by id, else by name. */
export function matchRunner(status: RunnerStatus | null, runners: readonly RunnerRow[]): RunnerRow | null {
  if (!status) return null;
  return (status.runner_id ? runners.find((runner) => runner.id === status.runner_id) : undefined) ?? runners.find((runner) => runner.name === status.name) ?? null;
}

const claudeOf = (runner: RunnerRow | null | undefined) => {
  const claude = runner?.capabilities?.claude;
  return claude == null || claude === '' ? null : String(claude);
};

/** The panel's title and the line under it. */
export function runnerLines(status: RunnerStatus | null, matched: RunnerRow | null, texts: Texts, computer: ComputerTexts): { title: string; detail: string } {
  if (!status) return { title: computer.thisComputer, detail: '' };
  const title = `${matched?.name ?? status.name ?? ''} · ${texts.thisDevice}`;
  let detail: string;
  if (status.running) {
    const inside = [status.pid != null ? `pid ${status.pid}` : null, status.managed ? null : texts.runnerExternal].filter(Boolean).join(', ');
    detail = inside ? `${texts.runnerRunning} (${inside})` : texts.runnerRunning;
  } else {
    detail = status.paired ? texts.runnerStopped : texts.runnerNotPaired;
  }
  const claude = claudeOf(matched);
  return { title, detail: claude ? `${detail} · ${claude}` : detail };
}

/** The space to register for when starting: only a runner that has no id yet is registered. */
export const startSpace = (status: RunnerStatus, spaceId: string): string | null => (status.runner_id ? null : spaceId);

/** Paired, registered, but for none of this space's runners. */
export const servesElsewhere = (status: RunnerStatus | null, matched: RunnerRow | null): boolean => Boolean(status?.paired && status.runner_id && !matched);

/** The log tail as lines of text, whichever way it came. */
export function logTailText(status: RunnerStatus | null): string {
  const tail = status?.log_tail;
  return Array.isArray(tail) ? tail.join('\n') : tail ?? '';
}

export type DeviceIcon = 'phone' | 'laptop' | 'monitor';

// Systems are proper names, written as their makers write them; other platforms read as stored.
const SYSTEM_NAMES: Readonly<Record<string, string>> = { ios: 'iOS', android: 'Android', macos: 'macOS', linux: 'Linux', windows: 'Windows' };

/** "iOS" for "ios"; a platform without a system name as it is. */
export const platformName = (platform: string): string => (Object.hasOwn(SYSTEM_NAMES, platform) ? SYSTEM_NAMES[platform] : platform);

export function deviceIcon(platform: string): DeviceIcon {
  if (platform === 'ios' || platform === 'android') return 'phone';
  if (platform === 'macos' || platform === 'desktop') return 'laptop';
  return 'monitor';
}

export interface DeviceListRow {
  key: string;
  icon: DeviceIcon;
  name: string;
  detail: string;
  online: boolean;
  /** The last time seen, for the offline rows; null when never seen. */
  seen: string | null;
}

export interface DeviceListInput {
  devices: readonly DeviceRow[];
  runners: readonly RunnerRow[];
  /** The signed-in account: only its own devices are listed. */
  me: string;
  /** This install, which the runner panel shows. */
  thisInstall: string;
  /** The runner the panel identified as this computer's. */
  identified: string | null;
  now: number;
  /** The words of a runner's detail line. */
  runsAgents: string;
}

const latest = (a: string | null | undefined, b: string | null | undefined) => {
  if (!a) return b ?? null;
  if (!b) return a;
  return Date.parse(a) >= Date.parse(b) ? a : b;
};

/** The account's other devices, then the space's runners no device row names. */
export function deviceList({ devices, runners, me, thisInstall, identified, now, runsAgents }: DeviceListInput): DeviceListRow[] {
  const others = devices.filter((device) => device.account_id === me && device.id !== thisInstall);
  const named = new Set(devices.map((device) => device.runner_id).filter(Boolean));
  const runnerOf = (id: string | null) => (id ? runners.find((runner) => runner.id === id) ?? null : null);
  const deviceRows = others.map((device): DeviceListRow => {
    const runner = runnerOf(device.runner_id);
    const claude = claudeOf(runner);
    const seen = latest(device.last_seen_at, runner?.last_seen_at);
    return {
      key: `device:${device.id}`,
      icon: deviceIcon(device.platform),
      name: runner?.name || device.name || platformName(device.platform) || '—',
      detail: runner ? [runsAgents, claude].filter(Boolean).join(' · ') : platformName(device.platform),
      online: isOnline(device.last_seen_at, now) || isOnline(runner?.last_seen_at, now),
      seen,
    };
  });
  const runnerRows = runners
    .filter((runner) => runner.id !== identified && !named.has(runner.id))
    .map((runner): DeviceListRow => ({
      key: `runner:${runner.id}`,
      icon: 'laptop',
      name: runner.name,
      detail: [runsAgents, claudeOf(runner)].filter(Boolean).join(' · '),
      online: isOnline(runner.last_seen_at, now),
      seen: runner.last_seen_at,
    }));
  return [...deviceRows, ...runnerRows];
}

/** "online", or "offline · {time}", or "offline · never seen". */
export function seenText(row: Pick<DeviceListRow, 'online' | 'seen'>, texts: Texts, format: (time: Date) => string): string {
  if (row.online) return texts.online;
  return `${texts.offline} · ${row.seen ? format(new Date(row.seen)) : texts.neverSeen}`;
}
