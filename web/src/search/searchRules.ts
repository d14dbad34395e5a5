// How search hits read: highlighted excerpts, the thread's name and the sender.
import type { Agent, Id } from '../backend/records';
import { markdownPlainText } from '../message/plainText';
import { looksLikeMarkdown } from '../message/rules';
import { fill, type Texts } from '../texts';
import { pageLocale } from '../locale/formatLocale';

export interface SearchHit {
  message_id: Id;
  conversation_id: Id;
  conversation_title: string | null;
  conversation_kind: string | null;
  sender_kind: string;
  sender_id: Id | null;
  created_at: string;
  excerpt: string | null;
}

/** A search's answer: its hits, or the failure of the read (which is never shown as no hit). */
export type SearchAnswer = SearchHit[] | 'failed';

export const MARK_OPEN = '\uE000';
export const MARK_CLOSE = '\uE001';

export interface ExcerptPiece {
  text: string;
  marked: boolean;
}

/** The excerpt cut on the back end's marks; every second piece is a hit. */
export function excerptPieces(excerpt: string): ExcerptPiece[] {
  return excerpt.split(/[\uE000\uE001]/).map((text, i) => ({ text, marked: i % 2 === 1 })).filter((p) => p.text !== '');
}

/** An agent's or the system's excerpt, or one that looks like markdown, reads as plain text. */
export function excerptText(hit: Pick<SearchHit, 'sender_kind' | 'excerpt'>): string {
  const excerpt = hit.excerpt ?? '';
  return hit.sender_kind === 'agent' || hit.sender_kind === 'system' || looksLikeMarkdown(excerpt) ? markdownPlainText(excerpt) : excerpt;
}

export function hitThreadName(hit: Pick<SearchHit, 'conversation_title' | 'conversation_kind' | 'conversation_id'>, titleOf: (id: Id) => string | null, texts: Texts): string {
  const name = hit.conversation_title?.trim() || titleOf(hit.conversation_id) || '—';
  return hit.conversation_kind === 'public' ? `${texts.website} · ${name}` : name;
}

export function hitSender(hit: Pick<SearchHit, 'sender_kind' | 'sender_id'>, agents: readonly Agent[], texts: Texts): string {
  if (hit.sender_kind === 'agent') return agents.find((a) => a.id === hit.sender_id)?.first_name ?? '';
  if (hit.sender_kind === 'visitor') return texts.visitor;
  if (hit.sender_kind === 'human') return texts.you;
  return '';
}

export function hitTime(iso: string, locale: string = pageLocale()): string {
  return new Date(iso).toLocaleString(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

/** The hits that carry every other tag too. */
export function withEveryTag<H extends { message_id: Id }>(hits: readonly H[], rows: readonly { message_id: Id; tag_id: Id }[], others: readonly Id[]): H[] {
  return hits.filter((hit) => others.every((tag) => rows.some((r) => r.message_id === hit.message_id && r.tag_id === tag)));
}

/** What the body of the search says instead of hits: while it runs, when it failed, or when none came. */
export function searchNote(answer: SearchAnswer | null, query: string, favourites: boolean, tagNames: readonly string[], texts: Texts): string | null {
  if (answer === null) return '…';
  if (answer === 'failed') return texts.searchFailed;
  if (answer.length > 0) return null;
  if (query.trim()) return texts.searchNone;
  if (favourites) return tagNames.length ? texts.searchNone : texts.favouriteMessagesNone;
  if (tagNames.length) return fill(texts.searchInTagHint, { tag: tagNames.join(' · ') });
  return texts.searchHint;
}
