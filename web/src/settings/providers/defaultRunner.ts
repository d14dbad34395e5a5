// Which runner a new runtime is bound to.
import { isDesktop, runnerStatus } from '../../bridge';
import type { RunnerRow } from '../settingsRows';

/** This computer's runner, asked of the program; none outside it or when the call fails. */
export async function thisRunnerId(): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    return (await runnerStatus()).runner_id ?? null;
  } catch {
    return null;
  }
}

/** The space's first runner by name. */
export function firstRunnerId(runners: readonly RunnerRow[]): string | null {
  return [...runners].sort((a, b) => a.name.localeCompare(b.name))[0]?.id ?? null;
}

/**
 * A key typed here lives only in this computer's settings, so its runtime is bound to this
 * computer's runner (none yet when it has not registered). Otherwise this computer's runner when
 * it has one, else the space's first.
 */
export async function runnerForNewRuntime(runners: readonly RunnerRow[], keyTypedHere: boolean): Promise<string | null> {
  const here = await thisRunnerId();
  if (keyTypedHere) return here;
  return here ?? firstRunnerId(runners);
}
