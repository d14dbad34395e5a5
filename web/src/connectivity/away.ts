import { requestRefresh, updateConnectivity } from './connectivity';

export const AWAY_THRESHOLD_MS = 60_000;
export const TICK_PERIOD_MS = 15_000;
export const TICK_GAP_MS = 120_000;

/** Reloads after the page was away a minute or more, or was suspended (a sleeping computer). */
export class AwayDetector {
  private awaySince: number | null = null;

  constructor(
    private readonly refresh: () => void,
    private lastTick: number,
  ) {}

  away(now: number): void {
    this.awaySince ??= now;
  }

  seen(now: number): void {
    if (this.awaySince !== null && now - this.awaySince >= AWAY_THRESHOLD_MS) this.refresh();
    this.awaySince = null;
  }

  tick(now: number): void {
    if (now - this.lastTick >= TICK_GAP_MS) this.refresh();
    this.lastTick = now;
  }
}

let unwire: (() => void) | null = null;

/**
 * Wires the window's events and the tick once per page; they live as long as the page. Answers
 * the way to remove them again, which only tests use.
 */
export function wireConnectivity(): () => void {
  if (unwire) return unwire;
  const detector = new AwayDetector(() => requestRefresh(), Date.now());
  const onVisibility = () => {
    if (document.visibilityState === 'hidden') detector.away(Date.now());
    else detector.seen(Date.now());
  };
  const windowEvents: [string, () => void][] = [
    ['offline', () => updateConnectivity({ online: false })],
    ['online', () => updateConnectivity({ online: true })],
    ['blur', () => detector.away(Date.now())],
    ['focus', () => detector.seen(Date.now())],
  ];
  for (const [name, handler] of windowEvents) window.addEventListener(name, handler);
  document.addEventListener('visibilitychange', onVisibility);
  const ticks = setInterval(() => detector.tick(Date.now()), TICK_PERIOD_MS);
  unwire = () => {
    for (const [name, handler] of windowEvents) window.removeEventListener(name, handler);
    document.removeEventListener('visibilitychange', onVisibility);
    clearInterval(ticks);
    unwire = null;
  };
  return unwire;
}
