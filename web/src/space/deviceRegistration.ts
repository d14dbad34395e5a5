// The lead window keeps this install's `devices` row fresh: at once, then every minute.
import { useEffect } from 'react';
import type { BackendClient } from '../backend/client';
import { runnerStatus } from '../bridge/commands';
import { currentPlatform, isDesktop } from '../bridge/platform';
import { installId } from './installId';

export const DEVICE_HEARTBEAT_MS = 60_000;

async function deviceName(): Promise<{ name: string; runner_id: string | null }> {
  if (isDesktop()) {
    try {
      const status = await runnerStatus();
      if (status && typeof status.name === 'string' && status.name) return { name: status.name, runner_id: status.runner_id ?? null };
    } catch {
      // The platform's own name below.
    }
  }
  const language = typeof navigator === 'undefined' ? '' : navigator.language;
  return { name: `${currentPlatform()} · ${language}`, runner_id: null };
}

export async function registerDevice(client: BackendClient, accountId: string): Promise<void> {
  const { name, runner_id } = await deviceName();
  const { error } = await client.from('devices').upsert(
    { id: installId(), account_id: accountId, name, platform: currentPlatform(), runner_id, last_seen_at: new Date().toISOString() },
    { onConflict: 'id' },
  );
  if (error) throw error;
}

export function startDeviceHeartbeat(client: BackendClient, accountId: string): () => void {
  const beat = (label: string) => registerDevice(client, accountId).catch((error) => console.error(label, error));
  void beat('device registration');
  const timer = setInterval(() => void beat('device heartbeat'), DEVICE_HEARTBEAT_MS);
  return () => clearInterval(timer);
}

/** Runs while a user is signed in and this window leads. */
export function useDeviceRegistration(client: BackendClient, accountId: string | null, lead: boolean): void {
  useEffect(() => (accountId && lead ? startDeviceHeartbeat(client, accountId) : undefined), [client, accountId, lead]);
}
