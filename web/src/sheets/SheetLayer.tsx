// The layer a screen puts around its content so that one sheet at a time can show over it.
// The message sheet is drawn here; the other kinds come through `sheetKinds` as their views
// are built, and until then their addresses open outside.
import { createContext, useContext, useMemo, useState, type ComponentType, type ReactNode } from 'react';
import type { Agent, Id } from '../backend/records';
import { RichText } from '../message/RichText';
import { openUrl } from '../shell/plugins/opener';
import type { Texts } from '../texts';
import { Sheet } from './Sheet';

export type SheetContent =
  | { kind: 'page'; url: string; title?: string }
  | { kind: 'media'; title: string; src: string; video: boolean; poster?: string | null }
  | { kind: 'notion'; url: string }
  | { kind: 'tamo'; url: string }
  | { kind: 'message'; title: string; text: string; markdown: boolean };

export interface MentionsContext {
  spaceId: Id;
  agents: Agent[];
  titleOf(threadId: Id): string | null;
  openAt(threadId: Id, messageId: Id): void;
}

export interface SheetLayerApi {
  inside(url: string): boolean;
  openPage(url: string, title?: string): boolean;
  openMessage(title: string, text: string, markdown: boolean): void;
  openNotion(url: string): void;
  openTamo(url: string): void;
  openArtifact(title: string, src: string, mode: 'page' | 'play' | 'image', poster?: string | null): void;
}

export interface SheetViewProps {
  sheet: SheetContent;
  mentions: MentionsContext | null;
  close(): void;
  texts: Texts;
}

/** The sheet views of the other kinds, set by their features. */
export const sheetKinds: Partial<Record<SheetContent['kind'], ComponentType<SheetViewProps>>> = {};

const SheetContext = createContext<SheetLayerApi | null>(null);

/** The layer around the caller, or null outside any. */
export const useSheetLayer = () => useContext(SheetContext);

function hostOf(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./, '').toLowerCase();
  } catch {
    return '';
  }
}

const outside = (url: string) => void openUrl(url).catch((error) => console.error('open link', error));

export function SheetLayer({ previewHosts, mentions = null, texts, children }: { previewHosts: readonly string[]; mentions?: MentionsContext | null; texts: Texts; children: ReactNode }) {
  const [sheet, setSheet] = useState<SheetContent | null>(null);
  const hosts = previewHosts.map((h) => h.trim().toLowerCase().replace(/^www\./, ''));
  const hostKey = hosts.join(',');
  const api = useMemo<SheetLayerApi>(() => {
    const inside = (url: string) => /^https:\/\//i.test(url) && hostKey.split(',').includes(hostOf(url));
    const show = (content: SheetContent, url: string) => (sheetKinds[content.kind] ? setSheet(content) : outside(url));
    return {
      inside,
      openPage: (url, title) => {
        if (!inside(url) || !sheetKinds.page) return false;
        setSheet({ kind: 'page', url, title });
        return true;
      },
      openMessage: (title, text, markdown) => setSheet({ kind: 'message', title, text, markdown }),
      openNotion: (url) => show({ kind: 'notion', url }, url),
      openTamo: (url) => show({ kind: 'tamo', url }, url),
      openArtifact: (title, src, mode, poster) =>
        mode === 'page' ? show({ kind: 'page', url: src, title }, src) : show({ kind: 'media', title, src, video: mode === 'play', poster }, src),
    };
  }, [hostKey]);

  const close = () => setSheet(null);
  const View = sheet && sheet.kind !== 'message' ? sheetKinds[sheet.kind] : undefined;
  return (
    <SheetContext.Provider value={api}>
      {children}
      {sheet?.kind === 'message' ? <MessageSheet key={`${sheet.title}|${sheet.text.length}`} sheet={sheet} close={close} texts={texts} /> : null}
      {sheet && View ? <View key={'url' in sheet ? sheet.url : sheet.kind} sheet={sheet} mentions={mentions} close={close} texts={texts} /> : null}
    </SheetContext.Provider>
  );
}

function MessageSheet({ sheet, close, texts }: { sheet: Extract<SheetContent, { kind: 'message' }>; close(): void; texts: Texts }) {
  return (
    <Sheet title={sheet.title} closeLabel={texts.close} onClose={close}>
      <article className="mx-auto max-w-[42rem] px-5 py-6 font-msg text-[length:var(--msg-size)] leading-relaxed text-ink">
        <RichText text={sheet.text} markdown={sheet.markdown} />
      </article>
    </Sheet>
  );
}
