// A picture or a video over the screen, on black: the video plays at once, muted and looping.
import { ExternalLink } from 'lucide-react';
import { openOutside } from '../links/openPage';
import type { SheetViewProps } from './layerContext';
import { Sheet } from './Sheet';
import { isOutsideAddress } from './sheetRules';

export function MediaSheet({ sheet, close, texts }: SheetViewProps) {
  if (sheet.kind !== 'media') return null;
  // A local address (an assembled take) has nowhere to go outside the page.
  const actions = isOutsideAddress(sheet.src)
    ? [{ label: texts.openInBrowser, icon: <ExternalLink aria-hidden className="size-4" />, run: () => { openOutside(sheet.src); close(); } }]
    : [];
  return (
    <Sheet title={sheet.title} closeLabel={texts.close} onClose={close} actions={actions}>
      <div data-media-sheet={sheet.video ? 'video' : 'image'} className="flex h-full min-h-[60vh] items-center justify-center bg-black">
        {sheet.video ? (
          <video src={sheet.src} poster={sheet.poster ?? undefined} controls autoPlay muted loop playsInline className="size-full object-contain" />
        ) : (
          <img src={sheet.src} alt={sheet.title} className="size-full object-contain" />
        )}
      </div>
    </Sheet>
  );
}
