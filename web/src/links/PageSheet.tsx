// A page of another site shown in a frame over the thread. A framed page may ask, with the window
// message {type: "vell:open", url: "https://…", title?}, to show another page in a sheet over it.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { ExternalLink, X } from 'lucide-react';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { isDesktop } from '../bridge/platform';
import type { Texts } from '../texts';
import { frameTest, type FrameTest } from './frameTest';
import { isSheetAddress, shownHost } from './hosts';
import { openInWindow, openOutside } from './openPage';
import { previewOf } from './preview';

const SANDBOX = 'allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox allow-forms allow-downloads';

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
  depth?: number;
}

export function PageSheet({ address, firstTitle, close, texts, depth = 0 }: PageSheetProps) {
  const shown = isSheetAddress(address);
  const title = useSheetTitle(address, firstTitle);
  const test = useFrameTest(address);
  const frame = useRef<HTMLIFrameElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [nested, setNested] = useState<OpenRequest | null>(null);
  const headingId = `page-sheet-title-${depth}`;

  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      if (!frame.current || event.source !== frame.current.contentWindow) return;
      const request = openRequestOf(event.data);
      if (request) setNested(request);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, []);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    box.current?.focus();
    return () => before?.focus();
  }, []);

  const leave = (then: () => void) => () => {
    then();
    close();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || nested) return;
    event.preventDefault();
    event.stopPropagation();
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
    content = <iframe ref={frame} src={address} title={title} sandbox={test.pdf ? undefined : SANDBOX} referrerPolicy="no-referrer" className="min-h-0 w-full flex-1 border-0 bg-white" />;
  } else {
    content = <div className="flex-1" />;
  }

  return (
    <div className="fixed inset-0 z-40 flex bg-black/40 p-3 sm:p-6" onMouseDown={(event) => event.target === event.currentTarget && close()}>
      <div ref={box} role="dialog" aria-modal="true" aria-labelledby={headingId} tabIndex={-1} onKeyDown={onKeyDown} data-page-sheet={address}
        className="flex min-h-0 flex-1 flex-col overflow-hidden rounded-xl border border-line bg-paper shadow-xl outline-none">
        <header className="flex items-center gap-2 border-b border-line px-4 py-2">
          <h2 id={headingId} className="min-w-0 flex-1 truncate text-sm font-semibold text-ink">{title}</h2>
          {shown ? (
            <button type="button" onClick={leave(() => openOutside(address))} title={texts.openInBrowser}
              className="flex items-center gap-1 rounded-md px-2 py-1 text-sm text-ink-soft hover:bg-bg hover:text-ink focus-visible:outline-2 focus-visible:outline-brand">
              <ExternalLink aria-hidden className="size-4" /> {texts.openInBrowser}
            </button>
          ) : null}
          <button type="button" onClick={close} title={texts.close} aria-label={texts.close}
            className="flex size-8 items-center justify-center rounded-md text-ink-soft hover:bg-bg hover:text-ink focus-visible:outline-2 focus-visible:outline-brand">
            <X aria-hidden className="size-4" />
          </button>
        </header>
        {content}
      </div>
      {nested ? <PageSheet key={nested.url + (nested.title ?? '')} address={nested.url} firstTitle={nested.title} close={() => setNested(null)} texts={texts} depth={depth + 1} /> : null}
    </div>
  );
}
