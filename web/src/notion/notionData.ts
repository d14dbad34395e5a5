// What a Notion card and sheet show of a page, read from the `NotionPage` answer.

type Json = Record<string, unknown>;
const isRecord = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const record = (v: unknown): Json => (isRecord(v) ? v : {});

export interface NotionProperty { name: string; value: string }
export interface NotionRelatedPage { url: string; title: string; status: string | null }
export interface NotionRelatedEntry { name: string; pages: NotionRelatedPage[] }

export interface NotionCardData {
  url: string;
  title: string;
  database: string | null;
  properties: NotionProperty[];
  excerpt: string | null;
}

export interface NotionSheetData {
  url: string;
  title: string | null;
  database: string | null;
  properties: NotionProperty[];
  body: NotionBlock[];
  related: NotionRelatedEntry[];
}

/** A text block of the page, and whether it is one of its headings (drawn as such in the sheet). */
export interface NotionBlock {
  text: string;
  heading: boolean;
}

/** The plain_text of a rich-text list, joined and trimmed. */
export function plainText(richText: unknown): string {
  return Array.isArray(richText) ? richText.map((item) => String(record(item).plain_text ?? '')).join('').trim() : '';
}

/** The plain text of the page's first "title" property. */
export function pageTitle(page: unknown): string {
  const properties = Object.values(record(record(page).properties)).map(record);
  const title = properties.find((p) => p.type === 'title');
  return title ? plainText(title.title) : '';
}

const names = (items: unknown) => (Array.isArray(items) ? items.map((i) => String(record(i).name ?? '').trim()).filter(Boolean).join(', ') : '');

const VALUE_OF: Record<string, (p: Json) => string | null> = {
  status: (p) => (typeof record(p.status).name === 'string' ? (record(p.status).name as string) : null),
  select: (p) => (typeof record(p.select).name === 'string' ? (record(p.select).name as string) : null),
  multi_select: (p) => names(p.multi_select) || null,
  people: (p) => names(p.people) || null,
  date: (p) => (typeof record(p.date).start === 'string' ? (record(p.date).start as string) : null),
};

/** The order shown properties take, by type. */
export const SHOWN_TYPES = ['status', 'people', 'select', 'date', 'multi_select'];

/** The page's properties of the shown types, ordered by type, empty values dropped. */
export function shownProperties(page: unknown): NotionProperty[] {
  const entries = Object.entries(record(record(page).properties)).map(([name, value]) => ({ name, p: record(value) }));
  return SHOWN_TYPES.flatMap((type) =>
    entries.filter((e) => e.p.type === type).map((e) => ({ name: e.name, value: (VALUE_OF[type](e.p) ?? '').trim() })).filter((e) => e.value),
  );
}

const TEXT_BLOCKS = new Set(['paragraph', 'heading_1', 'heading_2', 'heading_3', 'bulleted_list_item', 'numbered_list_item', 'to_do', 'quote', 'callout', 'toggle']);

const HEADINGS = new Set(['heading_1', 'heading_2', 'heading_3']);

/** The text blocks, in order, each marked when it is a heading (empty ones kept as empty texts). */
function textBlocks(blocks: unknown): NotionBlock[] {
  if (!Array.isArray(blocks)) return [];
  return blocks.map(record).filter((b) => typeof b.type === 'string' && TEXT_BLOCKS.has(b.type))
    .map((b) => ({ text: plainText(record(b[b.type as string]).rich_text), heading: HEADINGS.has(b.type as string) }));
}

/** The texts of the text blocks, in order (empty ones kept as empty texts). */
export function blockTexts(blocks: unknown): string[] {
  return textBlocks(blocks).map((b) => b.text);
}

export const EXCERPT_MAX = 280;

/** The block texts joined by line breaks until 280 characters; a longer text is cut with "…". */
export function excerptOf(texts: readonly string[]): string | null {
  let joined = '';
  for (const text of texts) {
    joined = joined ? `${joined}\n${text}` : text;
    if (joined.length >= EXCERPT_MAX) break;
  }
  if (joined.length > EXCERPT_MAX) joined = `${joined.slice(0, EXCERPT_MAX - 1).trimEnd()}…`;
  return joined.trim() ? joined : null;
}

function databaseTitle(database: unknown): string | null {
  if (!isRecord(database)) return null;
  return plainText(database.title) || null;
}

export function notionCardData(answer: unknown, url: string): NotionCardData | null {
  if (!isRecord(answer) || !isRecord(answer.page)) return null;
  const title = pageTitle(answer.page);
  if (!title) return null;
  return { url, title, database: databaseTitle(answer.database), properties: shownProperties(answer.page).slice(0, 3), excerpt: excerptOf(blockTexts(answer.blocks)) };
}

const plainId = (id: unknown) => (typeof id === 'string' ? id.replace(/-/g, '').toLowerCase() : '');

function firstStatus(page: Json): string | null {
  const status = Object.values(record(page.properties)).map(record).find((p) => p.type === 'status');
  return status ? (VALUE_OF.status(status) ?? null) : null;
}

/** Each related property's pages, in the order of the page's own relation list; unknown pages last. */
function relatedEntries(page: Json, related: unknown): NotionRelatedEntry[] {
  if (!Array.isArray(related)) return [];
  return related.map(record).flatMap((entry) => {
    const name = typeof entry.property === 'string' ? entry.property : '';
    const order = (Array.isArray(record(record(page.properties)[name]).relation) ? (record(record(page.properties)[name]).relation as unknown[]) : []).map((r) => plainId(record(r).id));
    const place = (p: Json) => {
      const at = order.indexOf(plainId(p.id));
      return at === -1 ? Number.MAX_SAFE_INTEGER : at;
    };
    const pages = (Array.isArray(entry.pages) ? entry.pages : []).map(record)
      .map((p, index) => ({ p, index, at: place(p) }))
      .sort((a, b) => a.at - b.at || a.index - b.index)
      .map(({ p }) => ({ url: typeof p.url === 'string' ? p.url : '', title: pageTitle(p), status: firstStatus(p) }))
      .filter((p) => p.title && p.url);
    return pages.length ? [{ name, pages }] : [];
  });
}

export const BODY_MAX = 12;

/** The non-empty text blocks, in order, each marked when it is a heading. */
export function bodyBlocks(blocks: unknown): NotionBlock[] {
  return textBlocks(blocks).filter((b) => b.text);
}

export function notionSheetData(answer: unknown, url: string): NotionSheetData | null {
  if (!isRecord(answer) || !isRecord(answer.page)) return null;
  return {
    url,
    title: pageTitle(answer.page) || null,
    database: databaseTitle(answer.database),
    properties: shownProperties(answer.page),
    body: bodyBlocks(answer.blocks).slice(0, BODY_MAX),
    related: relatedEntries(answer.page, answer.related),
  };
}
