// What a sheet layer gives the screens inside it, and the table of sheet views by kind. Kept apart
// from the layer itself so that the views (and the cards that open them) can read it without
// importing the layer.
import { createContext, useContext, type ComponentType } from 'react';
import type { Agent, Id } from '../backend/records';
import type { Texts } from '../texts';
import type { ArtifactMode, MediaContent, PageContent } from './sheetRules';

export type SheetContent =
  | PageContent
  | MediaContent
  | { kind: 'notion'; url: string }
  | { kind: 'tamo'; url: string }
  | { kind: 'message'; title: string; text: string; markdown: boolean };

export type SheetKind = SheetContent['kind'];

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
  openArtifact(title: string, src: string, mode: ArtifactMode, poster?: string | null): void;
}

export interface SheetViewProps {
  sheet: SheetContent;
  mentions: MentionsContext | null;
  close(): void;
  texts: Texts;
}

/**
 * Sheet views set by their features (the Notion and CRM sheets). A kind with no view here and none
 * built into the layer opens its address outside.
 */
export const sheetKinds: Partial<Record<SheetKind, ComponentType<SheetViewProps>>> = {};

/**
 * Whether a CRM address shows in a sheet, set by the CRM feature. It answers from the object's own
 * read; whatever the sheet draws (a document's PDF) is fetched by the sheet once it is open.
 */
export const sheetChecks: { tamo?: (url: string) => Promise<boolean> } = {};

export const SheetContext = createContext<SheetLayerApi | null>(null);

/** The layer around the caller, or null outside any. */
export const useSheetLayer = () => useContext(SheetContext);
