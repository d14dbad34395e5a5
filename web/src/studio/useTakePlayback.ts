// The take branch of an artifact: a click assembles the take from its manifest and plays it in
// the screen's sheet layer (or in a window of its own without one). While it is prepared the
// preview says so and takes no second click.
import { useCallback, useEffect, useRef, useState } from 'react';
import { backend } from '../backend/client';
import { assembleTake } from './assembleTake';
import { TAKE_MIME } from './manifest';

export const isTake = (mimeType: string | null | undefined) => mimeType === TAKE_MIME;

export interface TakeSource {
  attachmentId: string;
  /** The signed address of the manifest. */
  manifestUrl: string;
  bucket: string;
}

export type PlayTake = (title: string, src: string, poster: string | null) => void;

export function useTakePlayback(play: PlayTake | null) {
  const [preparing, setPreparing] = useState(false);
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  const open = useCallback(
    (take: TakeSource, title: string, poster: string | null) => {
      if (preparing) return;
      setPreparing(true);
      assembleTake(backend(), take.attachmentId, take.manifestUrl, take.bucket)
        .then((src) => {
          if (!shown.current) return;
          if (play) play(title, src, poster);
          else window.open(src, '_blank', 'noopener');
        })
        .catch((error) => console.error('take', error))
        .finally(() => shown.current && setPreparing(false));
    },
    [preparing, play],
  );
  return { preparing, open };
}
