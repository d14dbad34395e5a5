// A document's PDF in a frame. The browser's PDF viewer does not run in a sandboxed frame, so a
// PDF is framed without the sandbox, but only once what answers says it is a PDF (its content
// type, or the type of a local copy this page made); anything else keeps the sandbox (a local copy that is no PDF gets one with no rights).
import { useEffect, useState } from 'react';
import { frameTest, isPdfType } from '../links/frameTest';
import { isSheetAddress } from '../links/hosts';
import { PAGE_SANDBOX } from '../links/PageSheet';
import { isOwnLocal, ownOrigins } from './sheetRules';

/** Whether the document at this address is a PDF: asked of the site, or of the local copy. */
async function answersPdf(address: string): Promise<boolean> {
  if (isOwnLocal(address, ownOrigins())) {
    const copy = await fetch(address);
    return isPdfType((await copy.blob()).type);
  }
  return isSheetAddress(address) && (await frameTest(address)).pdf;
}

export function PdfFrame({ address, title, className }: { address: string; title: string; className?: string }) {
  const [pdf, setPdf] = useState<{ address: string; pdf: boolean } | null>(null);
  useEffect(() => {
    let live = true;
    void answersPdf(address).then((answer) => live && setPdf({ address, pdf: answer }), () => live && setPdf({ address, pdf: false }));
    return () => {
      live = false;
    };
  }, [address]);
  // Only an https document or a local copy is ever framed.
  const framable = isSheetAddress(address) || isOwnLocal(address, ownOrigins());
  if (!framable || pdf?.address !== address) return <div className={className} data-pdf-frame={framable ? 'waiting' : 'refused'} />;
  // A local copy shares this page's origin: one that is not a PDF gets no rights at all.
  const sandbox = pdf.pdf ? undefined : isOwnLocal(address, ownOrigins()) ? '' : PAGE_SANDBOX;
  return <iframe src={address} title={title} referrerPolicy="no-referrer" sandbox={sandbox} data-pdf-frame={pdf.pdf ? 'pdf' : 'sandboxed'} className={className} />;
}
