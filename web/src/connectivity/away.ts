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

let wired = false;

/** Wires the window's events and the tick once per page; they live as long as the page. */
export function wireConnectivity(): void {
  if (wired) return;
  wired = true;
  const detector = new AwayDetector(() => requestRefresh(), Date.now());
  window.addEventListener('offline', () => updateConnectivity({ online: false }));
  window.addEventListener('online', () => updateConnectivity({ online: true }));
  window.addEventListener('blur', () => detector.away(Date.now()));
  window.addEventListener('focus', () => detector.seen(Date.now()));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') detector.away(Date.now());
    else detector.seen(Date.now());
  });
  setInterval(() => detector.tick(Date.now()), TICK_PERIOD_MS);
}
