// The layer a screen puts around its content so that one sheet at a time can show over it. While
// it is on screen, links to its preview hosts anywhere in the screen open in its page sheet.
import { Suspense, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { lazyScreen } from '../kit/lazyScreen';
import { hostKey, isInside } from '../links/hosts';
import { openOutside, pushSheetLayer } from '../links/openPage';
import type { Texts } from '../texts';
import { SheetContext, sheetChecks, sheetKinds, type MentionsContext, type SheetContent, type SheetKind, type SheetLayerApi, type SheetViewProps } from './layerContext';
import { artifactPlace, ownOrigins } from './sheetRules';

export { sheetChecks, sheetKinds, useSheetLayer } from './layerContext';
export type { MentionsContext, SheetContent, SheetLayerApi, SheetViewProps } from './layerContext';

/**
 * The kinds every layer draws itself; the features add the others to `sheetKinds`. Each sheet is
 * a chunk of its own, fetched while the window is idle.
 */
const BUILT_IN: Partial<Record<SheetKind, ComponentType<SheetViewProps>>> = {
  page: lazyScreen(() => import('../links/PageSheet').then((m) => m.PageSheetView)),
  media: lazyScreen(() => import('./MediaSheet').then((m) => m.MediaSheet)),
  message: lazyScreen(() => import('./MessageSheet').then((m) => m.MessageSheet)),
};

const viewOf = (kind: SheetKind) => sheetKinds[kind] ?? BUILT_IN[kind];

/** A sheet is keyed by what it shows, so another address starts a fresh one. */
function keyOf(sheet: SheetContent): string {
  switch (sheet.kind) {
    case 'media':
      return `media|${sheet.src}`;
    case 'message':
      return `message|${sheet.title}|${sheet.text}`;
    default:
      return `${sheet.kind}|${sheet.url}`;
  }
}

export function SheetLayer({ previewHosts, mentions = null, texts, children }: { previewHosts: readonly string[]; mentions?: MentionsContext | null; texts: Texts; children: ReactNode }) {
  const [sheet, setSheet] = useState<SheetContent | null>(null);
  // Each open supersedes a CRM check still under way.
  const opening = useRef(0);
  const hostList = previewHosts.map(hostKey).filter(Boolean).join(',');

  const api = useMemo<SheetLayerApi>(() => {
    const hosts = hostList ? hostList.split(',') : [];
    const place = (content: SheetContent | null) => {
      opening.current += 1;
      setSheet(content);
    };
    const orOutside = (content: SheetContent & { url: string }) => (viewOf(content.kind) ? place(content) : openOutside(content.url));
    return {
      inside: (url) => isInside(url, hosts),
      openPage: (url, title) => {
        if (!isInside(url, hosts)) return false;
        place(title ? { kind: 'page', url, title } : { kind: 'page', url });
        return true;
      },
      openMessage: (title, text, markdown) => place({ kind: 'message', title, text, markdown }),
      openNotion: (url) => orOutside({ kind: 'notion', url }),
      openTamo: (url) => {
        const check = sheetChecks.tamo;
        if (!viewOf('tamo') || !check) return orOutside({ kind: 'tamo', url });
        const mine = ++opening.current;
        void check(url).then(
          (shows) => mine === opening.current && (shows ? place({ kind: 'tamo', url }) : openOutside(url)),
          () => mine === opening.current && openOutside(url),
        );
      },
      openArtifact: (title, src, mode, poster) => {
        const where = artifactPlace(title, src, mode, poster, hosts, ownOrigins());
        if (where && 'sheet' in where) place(where.sheet);
        else if (where) openOutside(where.outside);
      },
    };
  }, [hostList]);

  // Links of the screen (message text, cards) open in this layer's page sheet.
  useEffect(() => pushSheetLayer({ hosts: hostList ? hostList.split(',') : [], open: (url, title) => void api.openPage(url, title) }), [api, hostList]);
  // A check that answers after the screen left opens nothing.
  useEffect(() => () => void (opening.current += 1), []);

  const close = () => setSheet(null);
  const View = sheet ? viewOf(sheet.kind) : undefined;
  return (
    <SheetContext.Provider value={api}>
      {children}
      {sheet && View ? (
        <Suspense fallback={null}>
          <View key={keyOf(sheet)} sheet={sheet} mentions={mentions} close={close} texts={texts} />
        </Suspense>
      ) : null}
    </SheetContext.Provider>
  );
}
