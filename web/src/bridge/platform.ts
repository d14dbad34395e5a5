import { hasShell } from '../shell';

export type Platform = 'ios' | 'android' | 'macos' | 'web-macos' | 'windows' | 'desktop' | 'web';

/** True when the page runs inside the desktop program or the mobile shell. */
export function inShell(): boolean {
  return hasShell();
}

/** The first rule that matches, in this order. */
export function platformOf(userAgent: string, touchPoints: number, shell: boolean): Platform {
  if (/iPhone|iPad|iPod/.test(userAgent) || (userAgent.includes('Macintosh') && touchPoints > 1)) return 'ios';
  if (userAgent.includes('Android')) return 'android';
  if (userAgent.includes('Mac')) return shell ? 'macos' : 'web-macos';
  if (userAgent.includes('Windows')) return 'windows';
  return shell ? 'desktop' : 'web';
}

export function currentPlatform(): Platform {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  return platformOf(nav?.userAgent ?? '', nav?.maxTouchPoints ?? 0, inShell());
}

export function isMobilePlatform(platform: Platform = currentPlatform()): boolean {
  return platform === 'ios' || platform === 'android';
}

/** Inside the desktop program: the shell, and not a phone or tablet. */
export function isDesktop(): boolean {
  return inShell() && !isMobilePlatform();
}

export function isIosShell(): boolean {
  return inShell() && currentPlatform() === 'ios';
}
