// The rules of the agents tab, kept apart from the screens so they can be read and tested as tables.
import type { Agent, Runtime } from '../../backend/records';
import type { Texts } from '../../texts';
import { countText, fillAll } from '../../texts';
import { normalizeHandle, type AgentRow } from '../settingsRows';

/** A new agent: empty texts, no keyword, no picture, active; the owner's gets the first model. */
export function blankAgent(runtimes: readonly Pick<Runtime, 'id'>[], isOwner: boolean): AgentRow {
  return {
    first_name: '',
    last_name: '',
    handle: '',
    role: '',
    doctrine: '',
    keywords: [],
    runtime_id: isOwner ? (runtimes[0]?.id ?? null) : null,
    picture_url: null,
    active: true,
  };
}

/** The keywords as a list, however the row stores them. */
export function keywordsOf(keywords: Agent['keywords']): string[] {
  if (Array.isArray(keywords)) return keywords;
  return typeof keywords === 'string' ? splitList(keywords) : [];
}

/** "a, , b " → ["a", "b"]. */
export function splitList(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim())
    .filter(Boolean);
}

/** The websites typed: trimmed, without trailing "/", empty parts dropped. */
export function originsOf(text: string): string[] {
  return splitList(text)
    .map((part) => part.replace(/\/+$/, ''))
    .filter(Boolean);
}

export function sameList(a: readonly string[], b: readonly string[] | null | undefined): boolean {
  const other = b ?? [];
  return a.length === other.length && a.every((item, index) => item === other[index]);
}

/**
 * Why a draft cannot be saved, or null. The back end keeps only a-z, 0-9, "_" and "-" of a handle,
 * so a handle of symbols alone would be saved empty: it is refused here with a text of its own.
 */
export function draftProblem(draft: Pick<AgentRow, 'handle'>, texts: Texts): string | null {
  return normalizeHandle(draft.handle ?? '') ? null : texts.handleEmpty;
}

/** The chat bubble's script address on this back end. */
export function widgetUrl(backendUrl: string): string {
  return `${backendUrl.replace(/\/+$/, '')}/functions/v1/public-chat/widget.js`;
}

function attribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** The line pasted into a website; the key and address are escaped as attribute values. */
export function snippetOf(backendUrl: string, key: string): string {
  return `<script src="${attribute(widgetUrl(backendUrl))}" data-key="${attribute(key)}" async></script>`;
}

/** The agent a tab opens on: the one asked for, else the first active one, else none. */
export function firstSelected(agents: readonly Pick<Agent, 'id' | 'active'>[], asked: string | null): string | null {
  if (asked && agents.some((agent) => agent.id === asked)) return asked;
  return agents.find((agent) => agent.active)?.id ?? null;
}

export interface Footprint {
  direct_messages: number;
  watches: number;
  memories: number;
  publication_key: string | null;
  kept_messages: number;
}

/** The delete question, with "…" for each count until the footprint arrives. */
export function deleteQuestion(name: string, footprint: Footprint | null, texts: Texts): string {
  return fillAll(texts.deleteAgentConfirm, {
    name,
    direct: countText(footprint?.direct_messages),
    watches: countText(footprint?.watches),
    memories: countText(footprint?.memories),
    key: footprint?.publication_key ? texts.deleteAgentKey : '',
    kept: countText(footprint?.kept_messages),
  });
}
