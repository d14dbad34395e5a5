// Forwarding and moving messages reach other threads, so they live on the space data; the thread
// feature does the work, with the space's own ways to reach an agent's or a person's thread.
import type { BackendClient } from '../backend/client';
import type { Id, Message } from '../backend/records';
import type { ForwardedCopy, MessageTarget, SpaceData } from './types';
import { forwardMessage as forwardCopyTo, moveMessage as moveTo, type TargetFinder } from '../thread/messageMoves';

export interface MessageOpsContext {
  client: BackendClient;
  data(): SpaceData;
  createThread(agentIds: Id[], title: string | null, forceGroup?: boolean, face?: unknown): Promise<Id>;
  openPersonThread(accountId: Id): Promise<Id>;
  reload(): Promise<void>;
}

export function forwardMessage(ctx: MessageOpsContext, message: Message, authorName: string, fromLabel: string, target: MessageTarget, note: string): Promise<ForwardedCopy> {
  return forwardCopyTo(ctx.client, finder(ctx), message, authorName, fromLabel, target, note);
}

export function moveMessage(ctx: MessageOpsContext, message: Message, target: MessageTarget): Promise<{ conversation_id: Id }> {
  return moveTo(ctx.client, finder(ctx), message, target);
}

function finder(ctx: MessageOpsContext): TargetFinder {
  return { me: ctx.data().me, createThread: (agentIds, title) => ctx.createThread(agentIds, title), openPersonThread: (id) => ctx.openPersonThread(id) };
}
