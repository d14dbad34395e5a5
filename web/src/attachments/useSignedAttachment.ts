// One view's read of an attachment: its row, then a signed address of its file. Each view reads
// its own, and drops the answers that come after it left the screen or changed attachment.
import { useEffect, useState } from 'react';
import { backend } from '../backend/client';
import { attachmentRow, signedAddressOf, type AttachmentRow } from '../message/signedAddress';

export interface SignedAttachment {
  /** The row, or null until read (and when it cannot be). */
  meta: AttachmentRow | null;
  /** The signed address, or null until made (and when it cannot be). */
  url: string | null;
}

const NONE: SignedAttachment = { meta: null, url: null };

export function useSignedAttachment(attachmentId: string | null): SignedAttachment {
  const [read, setRead] = useState<{ id: string; signed: SignedAttachment } | null>(null);
  useEffect(() => {
    if (!attachmentId) return undefined;
    let live = true;
    const client = backend();
    void (async () => {
      const meta = await attachmentRow(client, attachmentId);
      if (!live || !meta) return;
      setRead({ id: attachmentId, signed: { meta, url: null } });
      const url = await signedAddressOf(client, meta);
      if (live && url) setRead({ id: attachmentId, signed: { meta, url } });
    })().catch((error) => console.error('attachment', error));
    return () => {
      live = false;
    };
  }, [attachmentId]);
  return read && read.id === attachmentId ? read.signed : NONE;
}
