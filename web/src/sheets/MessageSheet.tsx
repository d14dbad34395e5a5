// A message read in a sheet: its text in a reading column, as the bubble renders it.
import { Suspense } from 'react';
import { RichText } from '../message/RichText';
import type { SheetViewProps } from './layerContext';
import { Sheet } from './Sheet';

export function MessageSheet({ sheet, close, texts }: SheetViewProps) {
  if (sheet.kind !== 'message') return null;
  return (
    <Sheet title={sheet.title} closeLabel={texts.close} onClose={close}>
      <article data-message-sheet className="mx-auto max-w-[42rem] px-5 py-6 font-msg text-[length:var(--msg-size)] leading-relaxed text-ink">
        <Suspense fallback={null}><RichText text={sheet.text} markdown={sheet.markdown} /></Suspense>
      </article>
    </Sheet>
  );
}
