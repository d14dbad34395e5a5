// What a click on a link in a message does. Inside the program links open with the system; in a
// browser a telephone link opens in place and any other in a new tab without referrer. The page
// sheet takes its own addresses first while it is on screen (the `sheetLink` seam).
import type { MouseEvent } from 'react';
import { inShell } from '../bridge/platform';
import { openUrl } from '../shell/plugins/opener';
import { openOutside } from './openPage';

/** Set by the page sheet: answers true when it showed the address itself. */
export let sheetLink: ((href: string) => boolean) | null = null;

export function setSheetLink(handler: ((href: string) => boolean) | null): void {
  sheetLink = handler;
}

export function linkTarget(href: string): { target?: string; rel?: string } {
  return href.toLowerCase().startsWith('tel:') ? {} : { target: '_blank', rel: 'noopener noreferrer' };
}

export function onLinkClick(event: MouseEvent, href: string): void {
  if (!href) {
    event.preventDefault();
    return;
  }
  if (sheetLink?.(href)) {
    event.preventDefault();
    return;
  }
  if (inShell()) {
    event.preventDefault();
    if (href.toLowerCase().startsWith('tel:') || href.toLowerCase().startsWith('mailto:')) void openUrl(href).catch((error) => console.error('open link', error));
    else openOutside(href);
  }
}
