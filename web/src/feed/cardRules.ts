// The rules of a tag feed's cards: the pages of cited objects, the members of the CRM group
// linked to the tag, the list the cards view draws from both, and where a contact may be filed.
import type { Id, TagObject } from '../backend/records';
import { parseCrmObject } from '../crm/crmObject';
import { fill, type Texts } from '../texts';

export const CARDS_PAGE = 50;
export const MEMBERS_STEP = 30;

/** One object the feed's messages cite (answer of `tag_cards`). */
export interface CardRow {
  /** system, object kind and object id joined with "/". */
  key: string;
  url: string | null;
  message_count: number | null;
  last_cited_at: string;
  last_conversation_id: Id | null;
  last_message_id: Id | null;
}

export interface CardsCursor {
  last_cited_at: string;
  key: string;
}

/** The last row of a full page; none after a short one. */
export function cardsCursor(page: readonly CardRow[]): CardsCursor | null {
  if (page.length < CARDS_PAGE) return null;
  const last = page[page.length - 1];
  return { last_cited_at: last.last_cited_at, key: last.key };
}

const newestFirst = (a: CardRow, b: CardRow) =>
  a.last_cited_at > b.last_cited_at ? -1 : a.last_cited_at < b.last_cited_at ? 1 : a.key > b.key ? -1 : a.key < b.key ? 1 : 0;

/** A page joined to the cards shown: by key, the copy shown wins; latest citation first. */
export function mergeCards(shown: readonly CardRow[] | null, page: readonly CardRow[]): CardRow[] {
  const out = new Map((shown ?? []).map((card) => [card.key, card]));
  for (const row of page) if (!out.has(row.key)) out.set(row.key, row);
  return [...out.values()].sort(newestFirst);
}

/** What the cards view lists. */
export interface CardItem {
  key: string;
  url: string;
  /** It comes from the linked group. */
  member: boolean;
  count: number;
  latest: { threadId: Id; messageId: Id } | null;
}

/** The key a CRM contact's citations are counted under; null for any other address. */
export function contactKey(address: string): string | null {
  const object = parseCrmObject(address);
  return object?.kind === 'contact' ? `tamo/contact/${object.contactId}` : null;
}

function itemOf(key: string, url: string, member: boolean, card: CardRow | undefined): CardItem {
  const latest = card?.last_conversation_id && card.last_message_id ? { threadId: card.last_conversation_id, messageId: card.last_message_id } : null;
  return { key, url, member, count: card?.message_count ?? 0, latest };
}

/** The members first (each once, in order) with their citations, then every other cited object with an address. */
export function cardItems(members: readonly string[], cards: readonly CardRow[]): CardItem[] {
  const byKey = new Map(cards.map((card) => [card.key, card]));
  const out: CardItem[] = [];
  const memberKeys = new Set<string>();
  for (const address of members) {
    const key = contactKey(address);
    if (!key || memberKeys.has(key)) continue;
    memberKeys.add(key);
    out.push(itemOf(key, address, true, byKey.get(key)));
  }
  for (const card of cards) if (card.url && !memberKeys.has(card.key)) out.push(itemOf(card.key, card.url, false, card));
  return out;
}

/** The items drawn while `shown` members are let through, and how many members stay hidden. */
export function visibleItems(items: readonly CardItem[], shown: number): { items: CardItem[]; hiddenMembers: number } {
  let members = 0;
  const out = items.filter((item) => !item.member || ++members <= shown);
  return { items: out, hiddenMembers: Math.max(0, members - shown) };
}

/** A CRM segment linked to the feed, as its read answered. */
export interface LinkedGroup {
  address: string;
  name: string | null;
}

/** The groups a card may be filed in: a cited contact that is not a member, into the linked groups of its company. */
export function fileTargets(item: CardItem, groups: readonly LinkedGroup[]): LinkedGroup[] {
  if (item.member) return [];
  const contact = parseCrmObject(item.url);
  if (contact?.kind !== 'contact') return [];
  return groups.filter((group) => {
    const segment = parseCrmObject(group.address);
    return segment?.kind === 'segment' && segment.company === contact.company;
  });
}

/** The addresses of the tag objects of the feed's tags, in the tags' order, each once. */
export function linkedObjects(tagIds: readonly Id[], objects: ReadonlyMap<Id, Pick<TagObject, 'url'>> | null): string[] {
  const out: string[] = [];
  for (const id of tagIds) {
    const url = objects?.get(id)?.url?.trim();
    if (url && !out.includes(url)) out.push(url);
  }
  return out;
}

/** The linked objects that are CRM segments (the ones whose members the cards view lists). */
export const linkedSegments = (objects: readonly string[]) => objects.filter((url) => parseCrmObject(url)?.kind === 'segment');

/**
 * Whether the cards view is offered: the screen can switch views, the back end has cards, and
 * there is something to show. While the first page is read it counts as offered, so that a feed
 * opened on its cards does not flash its messages.
 */
export function cardsOffered(o: { switchable: boolean; available: boolean; loading: boolean; items: number; linked: number }): boolean {
  return o.switchable && o.available && (o.loading || o.items > 0 || o.linked > 0);
}

export type FilingAnswer = 'done' | 'refused' | 'failed';

const FILING_TEXT = { done: 'tagFileDone', refused: 'tagFileRefused', failed: 'tagFileFailed' } as const satisfies Record<FilingAnswer, keyof Texts>;

/** A group's name as the filing texts write it. */
export const groupLabel = (group: LinkedGroup, texts: Texts) => group.name?.trim() || texts.tamoSegment;

/** The status line after filing a contact. */
export const filingText = (answer: FilingAnswer, group: LinkedGroup, texts: Texts) => fill(texts[FILING_TEXT[answer]], { group: groupLabel(group, texts) });

/** "Cited in n messages" (or "1 message"). */
export const citedText = (count: number, texts: Texts) => (count === 1 ? texts.tagCardCountOne : fill(texts.tagCardCount, { n: count }));
