// Forwarding and moving messages reach other threads, so they live on the space data; the thread
// feature fills them in. Until then they refuse plainly.
import type { BackendClient } from '../backend/client';
import type { Id, Message } from '../backend/records';
import type { ForwardedCopy, MessageTarget, SpaceData } from './types';

export interface MessageOpsContext {
  client: BackendClient;
  data(): SpaceData;
  createThread(agentIds: Id[], title: string | null, forceGroup?: boolean, face?: unknown): Promise<Id>;
  openPersonThread(accountId: Id): Promise<Id>;
  reload(): Promise<void>;
}

export async function forwardMessage(
  _ctx: MessageOpsContext,
  _message: Message,
  _authorName: string,
  _fromLabel: string,
  _target: MessageTarget,
  _note: string,
): Promise<ForwardedCopy> {
  throw new Error('forwarding is not available yet');
}

export async function moveMessage(_ctx: MessageOpsContext, _message: Message, _target: MessageTarget): Promise<{ conversation_id: Id }> {
  throw new Error('moving is not available yet');
}
