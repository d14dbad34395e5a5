// Attachments are read through signed addresses valid for an hour, made from their row.
import type { BackendClient } from '../backend/client';

const SIGNED_FOR_SECONDS = 3600;

export interface AttachmentRow {
  bucket: string;
  object_path: string;
  byte_size: number | null;
  mime_type: string | null;
}

/** The attachment's row, or null when it cannot be read. */
export async function attachmentRow(client: BackendClient, attachmentId: string): Promise<AttachmentRow | null> {
  const row = await client.from('attachments').select('bucket,object_path,byte_size,mime_type').eq('id', attachmentId).single();
  return row.error ? null : ((row.data as AttachmentRow | null) ?? null);
}

/** A signed address of the row's file, or null when none can be made. */
export async function signedAddressOf(client: BackendClient, row: Pick<AttachmentRow, 'bucket' | 'object_path'>): Promise<string | null> {
  const signed = await client.storage.from(row.bucket).createSignedUrl(row.object_path, SIGNED_FOR_SECONDS);
  return signed.error ? null : signed.data?.signedUrl ?? null;
}

export async function signedAttachment(client: BackendClient, attachmentId: string): Promise<string | null> {
  const found = await attachmentRow(client, attachmentId);
  return found ? signedAddressOf(client, found) : null;
}
