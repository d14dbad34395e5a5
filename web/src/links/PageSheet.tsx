// A page of another site shown in a frame over the thread. A framed page may ask, with the window
// message {type: "vell:open", url: "https://…", title?}, to show another page in a sheet over it.
import { useEffect, useRef, useState } from 'react';
import { ExternalLink } from 'lucide-react';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import type { SheetViewProps } from '../sheets/layerContext';
import { Sheet } from '../sheets/Sheet';
import { isDesktop } from '../bridge/platform';
import type { Texts } from '../texts';
import { frameTest, type FrameTest } from './frameTest';
import { isSheetAddress, shownHost } from './hosts';
import { openInWindow, openOutside } from './openPage';
import { previewOf } from './preview';

export const PAGE_SANDBOX = 'allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox allow-forms allow-downloads';

export interface OpenRequest {
  url: string;
  title?: string;
}

/** A window message that asks for a nested sheet, or null for any other message. */
export function openRequestOf(data: unknown): OpenRequest | null {
  if (typeof data !== 'object' || data === null) return null;
  const { type, url, title } = data as Record<string, unknown>;
  if (type !== 'vell:open' || typeof url !== 'string' || !url.startsWith('https://') || !isSheetAddress(url)) return null;
  return typeof title === 'string' && title.trim() ? { url, title: title.trim() } : { url };
}

function useFrameTest(address: string): FrameTest | null {
  const [test, setTest] = useState<{ address: string; test: FrameTest } | null>(null);
  useEffect(() => {
    let live = true;
    void frameTest(address).then((answer) => live && setTest({ address, test: answer }));
    return () => {
      live = false;
    };
  }, [address]);
  return test?.address === address ? test.test : null;
}

function useSheetTitle(address: string, firstTitle?: string): string {
  const [title, setTitle] = useState<string | null>(null);
  useEffect(() => {
    if (firstTitle) return undefined;
    let live = true;
    void previewOf(address).then((preview) => live && preview && setTitle(preview.title));
    return () => {
      live = false;
    };
  }, [address, firstTitle]);
  return firstTitle ?? title ?? shownHost(address);
}

interface PageSheetProps {
  address: string;
  firstTitle?: string;
  close: () => void;
  texts: Texts;
}

export function PageSheet({ address, firstTitle, close, texts }: PageSheetProps) {
  const shown = isSheetAddress(address);
  const title = useSheetTitle(address, firstTitle);
  const test = useFrameTest(address);
  const frame = useRef<HTMLIFrameElement>(null);
  const [nested, setNested] = useState<OpenRequest | null>(null);

  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      if (!frame.current || event.source !== frame.current.contentWindow) return;
      const request = openRequestOf(event.data);
      if (request) setNested(request);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, []);

  const leave = (then: () => void) => () => {
    then();
    close();
  };
  const windowed = isDesktop() && /^https:/i.test(address);

  let content;
  if (!shown || test?.answer === 'no') {
    content = (
      <div className="flex flex-1 flex-col items-center justify-center gap-4 p-6 text-center" data-page-refused>
        <p className="text-sm text-ink-soft">{texts.cannotShowHere}</p>
        {shown ? (
          <div className="flex gap-2">
            {windowed ? <PrimaryButton type="button" onClick={leave(() => openInWindow(address))}>{texts.openInWindow}</PrimaryButton> : null}
            {windowed ? (
              <QuietButton onClick={leave(() => openOutside(address))}>{texts.openInBrowser}</QuietButton>
            ) : (
              <PrimaryButton type="button" onClick={leave(() => openOutside(address))}>{texts.openInBrowser}</PrimaryButton>
            )}
          </div>
        ) : null}
      </div>
    );
  } else if (test) {
    content = <iframe ref={frame} src={address} title={title} sandbox={test.pdf ? undefined : PAGE_SANDBOX} referrerPolicy="no-referrer" className="min-h-[60vh] w-full flex-1 border-0 bg-white" />;
  } else {
    content = <div className="flex-1" />;
  }

  return (
    <Sheet title={title} closeLabel={texts.close} onClose={close}
      actions={shown ? [{ label: texts.openInBrowser, icon: <ExternalLink aria-hidden className="size-4" />, run: leave(() => openOutside(address)) }] : []}>
      <div className="flex h-full min-h-[60vh] flex-col" data-page-sheet={address}>{content}</div>
      {nested ? <PageSheet key={nested.url + (nested.title ?? '')} address={nested.url} firstTitle={nested.title} close={() => setNested(null)} texts={texts} /> : null}
    </Sheet>
  );
}

/** The page kind of the sheet layer. */
export function PageSheetView({ sheet, close, texts }: SheetViewProps) {
  return sheet.kind === 'page' ? <PageSheet address={sheet.url} firstTitle={sheet.title} close={close} texts={texts} /> : null;
}
