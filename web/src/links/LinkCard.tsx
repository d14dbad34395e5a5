// The cards under a message for its links: a preview of the page, or a bare link to its host.
import { Suspense, useEffect, useState, type MouseEvent } from 'react';
import { AppWindow, Globe } from 'lucide-react';
import { cn } from '../kit/cn';
import type { Texts } from '../texts';
import { useSheetLayer as useScreenSheets } from '../sheets/layerContext';
import { isInside, isSheetAddress, shownHost } from './hosts';
import { canOpenInWindow, openInSheet, openInWindow, openOutside, useSheetLayer } from './openPage';
import { previewOf, type LinkPreview } from './preview';
import { inShell } from '../bridge/platform';
import { lazyScreen } from '../kit/lazyScreen';
import { parseCrmObject } from '../crm/crmObject';
import '../crm/sheetKind';
import { notionPageId } from '../notion/notionAddress';
import '../notion/sheetKind';

// The CRM's and Notion's cards draw only for their own addresses: chunks of their own, fetched
// as a list of messages opens (`fetchObjectCards`), before its messages arrive.
const CrmCard = lazyScreen(() => import('../crm/CrmCards').then((m) => m.CrmCard));
const NotionCard = lazyScreen(() => import('../notion/NotionCard').then((m) => m.NotionCard));

export const fetchObjectCards = () => Promise.all([CrmCard.prefetch(), NotionCard.prefetch()]);

/** The preview of an address once it is known; undefined while asked, null for none. */
export function usePreview(address: string): LinkPreview | null | undefined {
  const [answer, setAnswer] = useState<{ address: string; preview: LinkPreview | null } | null>(null);
  useEffect(() => {
    let live = true;
    void previewOf(address).then((preview) => live && setAnswer({ address, preview }));
    return () => {
      live = false;
    };
  }, [address]);
  return answer?.address === address ? answer.preview : undefined;
}

function useOpening(address: string, texts: Texts) {
  const screen = useScreenSheets();
  const layer = useSheetLayer();
  const inside = screen ? screen.inside(address) && isSheetAddress(address) : !!layer && isInside(address, layer.hosts);
  const onClick = (event: MouseEvent) => {
    if (screen ? isSheetAddress(address) && screen.openPage(address) : openInSheet(address)) event.preventDefault();
    else if (inShell()) {
      event.preventDefault();
      openOutside(address);
    }
  };
  return { title: inside ? texts.openHere : texts.openInBrowser, onClick, windowed: canOpenInWindow(address, layer?.hosts ?? []) };
}

function WindowButton({ address, texts }: { address: string; texts: Texts }) {
  return (
    <button type="button" title={texts.openInWindow} aria-label={texts.openInWindow} onClick={() => openInWindow(address)}
      className="absolute right-1.5 top-1.5 hidden size-7 items-center justify-center rounded-md border border-line bg-paper text-ink-soft shadow-sm hover:text-brand focus-visible:flex focus-visible:outline-2 focus-visible:outline-brand group-hover/card:flex group-focus-within/card:flex">
      <AppWindow aria-hidden className="size-4" />
    </button>
  );
}

function SiteIcon({ icon }: { icon: string | null }) {
  const [failed, setFailed] = useState(false);
  if (!icon || failed) return <Globe aria-hidden className="size-3.5 shrink-0 text-ink-faint" />;
  return <img src={icon} alt="" className="size-3.5 shrink-0 rounded-sm" referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
}

const CARD = 'group/card relative block max-w-sm overflow-hidden rounded-lg border border-line bg-paper text-left text-ink shadow-sm hover:border-brand/50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand';

export function BareLinkCard({ address, texts }: { address: string; texts: Texts }) {
  const { title, onClick, windowed } = useOpening(address, texts);
  return (
    <div className="group/card relative w-full" data-link-card="bare">
      <a href={address} target="_blank" rel="noopener noreferrer" title={title} onClick={onClick}
        className={cn(CARD, 'flex items-center gap-2 px-3 py-2 text-sm')}>
        <Globe aria-hidden className="size-4 shrink-0 text-ink-faint" />
        <span className="truncate">{shownHost(address)}</span>
      </a>
      {windowed ? <WindowButton address={address} texts={texts} /> : null}
    </div>
  );
}

type ImageShape = 'banner' | 'thumb' | 'none';

function useImageShape(image: string | null): ImageShape {
  const [shape, setShape] = useState<{ image: string; shape: ImageShape } | null>(null);
  useEffect(() => {
    if (!image) return undefined;
    let live = true;
    const probe = new Image();
    probe.referrerPolicy = 'no-referrer';
    probe.onload = () => live && setShape({ image, shape: probe.naturalWidth >= 400 && probe.naturalWidth / probe.naturalHeight >= 1.3 ? 'banner' : 'thumb' });
    probe.onerror = () => live && setShape({ image, shape: 'none' });
    probe.src = image;
    return () => {
      live = false;
    };
  }, [image]);
  return image && shape?.image === image ? shape.shape : 'none';
}

export function PreviewCard({ address, bare, texts }: { address: string; bare: boolean; texts: Texts }) {
  const preview = usePreview(address);
  const { title, onClick, windowed } = useOpening(address, texts);
  const shape = useImageShape(preview?.image ?? null);
  if (!preview) return bare ? <BareLinkCard address={address} texts={texts} /> : null;
  return (
    <div className="group/card relative w-full" data-link-card="preview">
      <a href={preview.url} target="_blank" rel="noopener noreferrer" title={title} onClick={onClick} className={CARD}>
        {shape === 'banner' ? <img src={preview.image!} alt="" referrerPolicy="no-referrer" className="aspect-[1.91/1] w-full object-cover" /> : null}
        <div className="flex gap-3 p-3">
          <div className="min-w-0 flex-1">
            <div className="line-clamp-2 text-sm font-semibold">{preview.title}</div>
            {preview.description ? <div className="mt-0.5 line-clamp-2 text-xs text-ink-soft">{preview.description}</div> : null}
            <div className="mt-1.5 flex min-w-0 items-center gap-1.5 text-xs text-ink-faint">
              <SiteIcon icon={preview.icon} />
              <span className="truncate">{preview.site ?? preview.host}</span>
            </div>
          </div>
          {shape === 'thumb' ? <img src={preview.image!} alt="" referrerPolicy="no-referrer" className="size-16 shrink-0 rounded-md object-cover" /> : null}
        </div>
      </a>
      {windowed ? <WindowButton address={address} texts={texts} /> : null}
    </div>
  );
}

/** The card of one address: a CRM object's card, a Notion page's card, else the page preview. */
export function LinkCard({ address, bare = false, texts }: { address: string; bare?: boolean; texts: Texts }) {
  // Until its code is there, an object's card stands as what a card shows while it reads.
  const reading = bare ? <BareLinkCard address={address} texts={texts} /> : null;
  if (parseCrmObject(address)) return <Suspense fallback={reading}><CrmCard address={address} texts={texts} /></Suspense>;
  if (notionPageId(address)) return <Suspense fallback={reading}><NotionCard address={address} bare={bare} texts={texts} /></Suspense>;
  return <PreviewCard address={address} bare={bare} texts={texts} />;
}
