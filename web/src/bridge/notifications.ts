import { useEffect, useRef } from 'react';
import type { RealtimeChannel } from '@supabase/supabase-js';
import { notification } from '../shell';
import type { BackendClient } from '../backend/client';
import { cutText } from './text';
import { inShell, isIosShell } from './platform';
import { isAppFocused } from './windows';

export const NOTIFICATION_BODY_LIMIT = 180;
export const UNKNOWN_THREAD_WAIT_MS = 1500;

/** Shown only while the user works elsewhere; the iOS shell gets its pushes from the back end. */
export async function notifyDesktop(title: string, body: string): Promise<void> {
  if (isIosShell() || (await isAppFocused())) return;
  if (inShell()) {
    if (!(await notification.isPermissionGranted())) {
      if ((await notification.requestPermission()) !== 'granted') return;
    }
    await notification.notify(title, body);
    return;
  }
  if (typeof Notification === 'undefined') return;
  if (Notification.permission === 'default') await Notification.requestPermission();
  if (Notification.permission === 'granted') new Notification(title, { body });
}

/** Only an account row that says false turns notifications off. */
export async function notificationsWanted(client: BackendClient, userId: string | null): Promise<boolean> {
  if (!userId) return true;
  try {
    const { data, error } = await client.from('accounts').select('notifications').eq('id', userId).maybeSingle();
    return error !== null || (data as { notifications?: unknown } | null)?.notifications !== false;
  } catch {
    return true;
  }
}

export interface NotifierThread {
  id: string;
  kind: string;
  title: string | null;
  muted: boolean;
}

export interface NotifierPerson {
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
}

/** What the notifier reads of the page's newest data, refreshed on every render of the shell. */
export interface NotifierWorld {
  userId: string;
  someone: string;
  agentFirstName(agentId: string): string | null;
  thread(threadId: string): NotifierThread | null;
  /** The other person of a person-to-person thread; null for every other thread. */
  personOfThread(threadId: string): NotifierPerson | null;
}

export interface NotifierDeps {
  world(): NotifierWorld;
  wanted(): Promise<boolean>;
  readReply(messageId: string): Promise<{ body: string | null; kind: string; card: unknown } | null>;
  notify(title: string, body: string): Promise<void>;
  wait(ms: number): Promise<void>;
}

interface JobRow {
  status?: string;
  reply_message_id?: string | null;
  agent_id?: string | null;
  conversation_id?: string | null;
}

interface MessageRow {
  conversation_id?: string;
  sender_kind?: string;
  sender_id?: string | null;
  body?: string | null;
  transcript?: string | null;
}

export function personName(person: NotifierPerson, someone: string): string {
  const full = [person.first_name, person.last_name].map((part) => (part ?? '').trim()).filter(Boolean).join(' ');
  if (full) return full;
  const local = (person.email ?? '').split('@')[0];
  return local || someone;
}

function cardTitle(card: unknown): string {
  const title = (card as { title?: unknown } | null)?.title;
  return typeof title === 'string' ? title : '';
}

/** The two reactions of the notifier, apart from the channel that feeds them. */
export function agentNotifierHandlers(deps: NotifierDeps) {
  // A hosted back end sends only the key columns of the old row under row-level security, so
  // "was not done before" cannot be read from it: every reply is remembered once handled.
  const handled = new Set<string>();

  async function onJobUpdate(job: JobRow, old: JobRow): Promise<void> {
    const reply = job.reply_message_id;
    if (job.status !== 'done' || !reply || old.status === 'done' || handled.has(reply)) return;
    handled.add(reply);
    const world = deps.world();
    const thread = job.conversation_id ? world.thread(job.conversation_id) : null;
    if (thread?.muted || !(await deps.wanted())) return;
    const message = await deps.readReply(reply);
    if (!message) return;
    const body = message.kind === 'card' ? cardTitle(message.card) || message.body || '' : message.body || '';
    const agent = (job.agent_id && world.agentFirstName(job.agent_id)) || 'Vell';
    const title = thread?.kind === 'group' && thread.title ? `${agent} · ${thread.title}` : agent;
    await deps.notify(title, cutText(body, NOTIFICATION_BODY_LIMIT));
  }

  async function onMessageInsert(message: MessageRow): Promise<void> {
    const { userId } = deps.world();
    if (message.sender_kind !== 'human' || !message.sender_id || message.sender_id === userId) return;
    const threadId = message.conversation_id;
    if (!threadId) return;
    if (!deps.world().thread(threadId)) await deps.wait(UNKNOWN_THREAD_WAIT_MS);
    const world = deps.world();
    const thread = world.thread(threadId);
    const person = thread ? world.personOfThread(threadId) : null;
    if (!thread || !person || thread.muted || !(await deps.wanted())) return;
    const body = message.transcript || message.body || '';
    await deps.notify(personName(person, world.someone), cutText(body, NOTIFICATION_BODY_LIMIT));
  }

  return { onJobUpdate, onMessageInsert };
}

function logged(label: string, work: Promise<void>): void {
  work.catch((error) => console.error(label, error));
}

/** Subscribes "agent-notifications" and answers the way to unsubscribe. */
export function startAgentNotifier(client: BackendClient, world: () => NotifierWorld): () => void {
  const handlers = agentNotifierHandlers({
    world,
    wanted: () => notificationsWanted(client, world().userId),
    readReply: async (id) => {
      const { data, error } = await client.from('messages').select('body, kind, card').eq('id', id).maybeSingle();
      if (error) throw error;
      return data as { body: string | null; kind: string; card: unknown } | null;
    },
    notify: notifyDesktop,
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  });
  const channel: RealtimeChannel = client
    .channel('agent-notifications')
    .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'runner_jobs' }, (change) =>
      logged('agent notification', handlers.onJobUpdate(change.new as JobRow, change.old as JobRow)),
    )
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages' }, (change) =>
      logged('person notification', handlers.onMessageInsert(change.new as MessageRow)),
    )
    .subscribe();
  return () => {
    void client.removeChannel(channel);
  };
}

/** Runs the notifier while a user is signed in and this window leads. */
export function AgentNotifier({ client, world, active }: { client: BackendClient; world: NotifierWorld; active: boolean }) {
  const newest = useRef(world);
  newest.current = world;
  useEffect(() => (active ? startAgentNotifier(client, () => newest.current) : undefined), [client, active]);
  return null;
}
