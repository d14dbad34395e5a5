// How this window reaches the CRM: the keys held on this computer ("device"), the back end's
// relay ("relay"), a window that could be connected ("connect-here"), or none ("elsewhere").
// The answers are kept until a reset (saving keys, the relay switched off, the settings asking afresh).
import { backend } from '../backend/client';
import { invokeCommand } from '../bridge/commands';
import { inShell } from '../bridge/platform';

export type CrmAccess = 'device' | 'relay' | 'connect-here' | 'elsewhere';
export type RelayStatus = 'on' | 'pending' | 'off' | 'absent';

let availableHere: Promise<boolean> | null = null;
let relay: Promise<RelayStatus> | null = null;
const resetWatchers = new Set<() => void>();

/** What the back end's `tamo_relay_status` answer means. */
export function relayStatusOf(answer: unknown): Exclude<RelayStatus, 'absent'> {
  return answer === 'connected' ? 'on' : answer === 'pending' ? 'pending' : 'off';
}

export function relayStatus(): Promise<RelayStatus> {
  if (!relay) {
    const asked: Promise<RelayStatus> = Promise.resolve(backend().rpc('tamo_relay_status')).then(
      ({ data, error }) => (error ? null : relayStatusOf(data)),
      () => null,
    ).then((status) => {
      // A failed ask is not kept: the next one asks again.
      if (status === null && relay === asked) relay = null;
      return status ?? 'absent';
    });
    relay = asked;
  }
  return relay;
}

/** The access rule, from the two answers. */
export function accessOf(deviceKeys: boolean, status: RelayStatus, shell: boolean): CrmAccess {
  if (deviceKeys) return 'device';
  if (status === 'on') return 'relay';
  return shell || status !== 'absent' ? 'connect-here' : 'elsewhere';
}

export async function crmAccess(): Promise<CrmAccess> {
  const shell = inShell();
  if (shell) {
    availableHere ??= invokeCommand<boolean>('tamo_available').then((v) => v === true, () => false);
    if (await availableHere) return 'device';
  }
  return accessOf(false, await relayStatus(), shell);
}

/** Forgets the device's answer, the relay status and, through the watchers, every CRM read. */
export function resetCrm(): void {
  availableHere = null;
  relay = null;
  for (const watcher of resetWatchers) watcher();
}

export function onCrmReset(watcher: () => void): () => void {
  resetWatchers.add(watcher);
  return () => resetWatchers.delete(watcher);
}

/** The relay forgotten alone (it was switched on and now waits for the sign-in). */
export function forgetRelayStatus(): void {
  relay = null;
}
