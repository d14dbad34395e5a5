import { useEffect, useState } from 'react';
import { backend } from '../backend/client';
import { signedAttachment } from './signedAddress';

/** The browser's audio control for a voice message; "…" until its address is known. */
export function AudioPlayer({ attachmentId }: { attachmentId: string }) {
  const [url, setUrl] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    setUrl(undefined);
    void signedAttachment(backend(), attachmentId).then((found) => live && setUrl(found), () => live && setUrl(null));
    return () => {
      live = false;
    };
  }, [attachmentId]);
  if (url === undefined) return <span className="text-sm text-ink-faint">…</span>;
  if (url === null) return null;
  return <audio controls preload="metadata" src={url} className="h-10 w-64 max-w-full" />;
}
