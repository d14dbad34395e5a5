import { X } from 'lucide-react';
import { fill, type Texts } from '../texts';

/** "Not in this group: …" with the two ways on, or closing it (nothing is sent then). */
export function HandOverLine({ names, texts, onInvite, onForward, onCancel }: { names: string; texts: Texts; onInvite: () => void; onForward: () => void; onCancel: () => void }) {
  return (
    <div role="group" aria-label={fill(texts.handOverOutside, { names })} className="flex flex-wrap items-center gap-2 border-t border-line bg-brand-glow px-4 py-2 text-sm text-ink">
      <span className="mr-auto min-w-0 truncate font-medium">{fill(texts.handOverOutside, { names })}</span>
      <button type="button" onClick={onInvite} className="rounded-lg border border-line bg-paper px-2.5 py-1 hover:bg-track">{fill(texts.handOverInvite, { names })}</button>
      <button type="button" onClick={onForward} className="rounded-lg bg-brand-solid px-2.5 py-1 text-brand-on hover:bg-brand">{fill(texts.handOverForward, { names })}</button>
      <button type="button" onClick={onCancel} title={texts.cancel} aria-label={texts.cancel} className="rounded-md p-1 text-ink-soft hover:bg-track">
        <X aria-hidden className="size-4" />
      </button>
    </div>
  );
}
