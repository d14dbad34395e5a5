// An agent's recent turns as the activity card shows them, built from the rows the back end gives.
import type { RunnerJob } from '../../backend/records';
import { shortText } from '../../wording';

const WEEK_MS = 604_800_000;

export interface AccessUse {
  kind: string;
  target: string;
  mode: string | null;
}

export interface ActivityEntry {
  id: string;
  at: string;
  kind: string;
  status: string;
  conversationId: string;
  asked: string | null;
  answered: string | null;
  proposed: string | null;
  error: string | null;
  seconds: number | null;
  access: AccessUse[];
}

export interface ActivityMessage {
  id: string;
  kind: string;
  body: string | null;
  transcript?: string | null;
  card?: unknown;
}

export interface AccessLogRow {
  job_id: string;
  target: string;
  agent_grants: { kind: string; mode: string | null } | null;
}

function cardTitle(card: unknown): string | null {
  if (card === null || typeof card !== 'object') return null;
  const title = (card as { title?: unknown }).title;
  return typeof title === 'string' ? title : null;
}

function textOf(message: ActivityMessage | undefined): string | null {
  return message ? message.body || message.transcript || null : null;
}

/** Whole seconds from start to end, when both are valid and the end is not before the start. */
export function turnSeconds(started: string | null | undefined, finished: string | null | undefined): number | null {
  const start = started ? Date.parse(started) : NaN;
  const end = finished ? Date.parse(finished) : NaN;
  if (Number.isNaN(start) || Number.isNaN(end) || end < start) return null;
  return Math.floor((end - start) / 1000);
}

export function activityEntries(jobs: readonly RunnerJob[], messages: readonly ActivityMessage[], log: readonly AccessLogRow[]): ActivityEntry[] {
  const byId = new Map(messages.map((message) => [message.id, message]));
  return jobs.map((job) => {
    const kind = job.kind || 'reply';
    const asked = byId.get(job.message_id);
    const reply = job.reply_message_id ? byId.get(job.reply_message_id) : undefined;
    const replyIsCard = reply?.kind === 'card';
    const access: AccessUse[] = [];
    for (const row of log) {
      if (row.job_id !== job.id) continue;
      const use = { kind: row.agent_grants?.kind ?? '', target: row.target, mode: row.agent_grants?.mode ?? null };
      if (!access.some((seen) => seen.kind === use.kind && seen.target === use.target)) access.push(use);
    }
    return {
      id: job.id,
      at: job.created_at || job.started_at || '',
      kind,
      status: job.status,
      conversationId: job.conversation_id,
      asked: shortText(kind === 'confirm' ? cardTitle(asked?.card) : textOf(asked), 140),
      answered: replyIsCard ? null : shortText(textOf(reply), 140),
      proposed: replyIsCard ? shortText(cardTitle(reply?.card), 140) : null,
      error: shortText(job.error, 140),
      seconds: turnSeconds(job.started_at, job.finished_at),
      access,
    };
  });
}

/** The figures of the last seven days: replies done, cards proposed, errors. */
export function weekActivity(entries: readonly Pick<ActivityEntry, 'at' | 'status' | 'proposed'>[], now: number = Date.now()) {
  const week = entries.filter((entry) => {
    const at = Date.parse(entry.at);
    return !Number.isNaN(at) && at >= now - WEEK_MS;
  });
  return {
    turns: week.filter((entry) => entry.status === 'done').length,
    cards: week.filter((entry) => entry.proposed).length,
    errors: week.filter((entry) => entry.status === 'error').length,
  };
}
