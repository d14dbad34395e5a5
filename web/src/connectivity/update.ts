import { processControl, updater } from '../shell';
import { isDesktop } from '../bridge/platform';

export const UPDATE_CHECK_PERIOD_MS = 21_600_000;

export interface FoundUpdate {
  version: string;
  body?: string;
  install: () => Promise<void>;
}

/** A newer version of the program, or null; outside the program and on any failure, null. */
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
  } catch {
    return null;
  }
}
