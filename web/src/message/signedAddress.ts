// Attachments are read through signed addresses valid for an hour, made from their row.
import type { BackendClient } from '../backend/client';

const SIGNED_FOR_SECONDS = 3600;

export async function signedAttachment(client: BackendClient, attachmentId: string): Promise<string | null> {
  const row = await client.from('attachments').select('bucket,object_path').eq('id', attachmentId).single();
  const found = row.data as { bucket: string; object_path: string } | null;
  if (row.error || !found) return null;
  const signed = await client.storage.from(found.bucket).createSignedUrl(found.object_path, SIGNED_FOR_SECONDS);
  return signed.error ? null : signed.data?.signedUrl ?? null;
}
