// Reading a Notion page: with the key held on this computer (the desktop program), else
// through the back end's "notion-page" function. Answers, null included, are kept a minute.
import { backend } from '../backend/client';
import { invokeCommand } from '../bridge/commands';
import { isDesktop } from '../bridge/platform';
import { notionCardData, notionSheetData, type NotionCardData, type NotionSheetData } from './notionData';
import { notionPageId } from './notionAddress';

export const NOTION_KEEP_MS = 60_000;

const kept = new Map<string, { at: number; answer: Promise<unknown | null> }>();
let availableHere: Promise<boolean> | null = null;

const hasPage = (answer: unknown) => typeof answer === 'object' && answer !== null && typeof (answer as { page?: unknown }).page === 'object' && (answer as { page?: unknown }).page !== null;

async function fromDevice(id: string): Promise<unknown | null> {
  availableHere ??= invokeCommand<boolean>('notion_available').then((v) => v === true, () => false);
  if (!(await availableHere)) return null;
  return invokeCommand<unknown>('notion_page', { id }).catch(() => null);
}

async function fromServer(id: string): Promise<unknown | null> {
  const { data, error } = await backend().functions.invoke('notion-page', { body: { page_id: id } });
  return !error && hasPage(data) ? data : null;
}

async function readPage(id: string): Promise<unknown | null> {
  try {
    const here = isDesktop() ? await fromDevice(id) : null;
    return here ?? (await fromServer(id));
  } catch {
    return null;
  }
}

/** The `NotionPage` of an address, or null. */
export function readNotion(address: string, now = Date.now()): Promise<unknown | null> {
  const id = notionPageId(address);
  if (!id) return Promise.resolve(null);
  const hit = kept.get(address);
  if (hit && now - hit.at < NOTION_KEEP_MS) return hit.answer;
  const answer = readPage(id);
  kept.set(address, { at: now, answer });
  return answer;
}

export const notionCard = (address: string): Promise<NotionCardData | null> => readNotion(address).then((a) => notionCardData(a, address));
export const notionSheet = (address: string): Promise<NotionSheetData | null> => readNotion(address).then((a) => notionSheetData(a, address));
