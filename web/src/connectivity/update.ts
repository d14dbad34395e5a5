import { processControl, updater } from '../shell';
import { isDesktop } from '../bridge/platform';

export const UPDATE_CHECK_PERIOD_MS = 21_600_000;

export interface FoundUpdate {
  version: string;
  body?: string;
  install: () => Promise<void>;
}

/**
 * A newer version of the program, or null; outside the program and on any failure, null. A
 * failure shows no banner, and says in the log what failed.
 */
export async function checkForUpdate(): Promise<FoundUpdate | null> {
  if (!isDesktop()) return null;
  try {
    const found = await updater.check();
    if (!found || typeof found.version !== 'string') return null;
    return {
      version: found.version,
      body: found.body ?? undefined,
      // The program verifies the package's signature before it installs anything.
      install: async () => {
        await updater.downloadAndInstall();
        await processControl.restart();
      },
    };
  } catch (error) {
    console.warn('update check', error);
    return null;
  }
}

// "Later" holds for the rest of the page's life, also when the banner goes with the lead and
// comes back with it.
let laterPressed = false;

export function updateLaterPressed(): boolean {
  return laterPressed;
}

export function pressUpdateLater(): void {
  laterPressed = true;
}

/** Back to the page's first state (for tests). */
export function forgetUpdateLater(): void {
  laterPressed = false;
}
