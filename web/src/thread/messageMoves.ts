// Forwarding and moving a message reach other threads, so the space data carries them; the
// target thread of an agent or a person is found (or made) through the space's own operations.
import type { BackendClient } from '../backend/client';
import { retryWithoutColumn } from '../backend/errors';
import { changedNothing } from '../backend/writes';
import type { Id, Message } from '../backend/records';
import type { ForwardedCopy, MessageTarget } from '../space/types';
import { forwardCopy } from './forwardCopy';

export interface TargetFinder {
  me: Id | null;
  createThread(agentIds: Id[], title: string | null): Promise<Id>;
  openPersonThread(accountId: Id): Promise<Id>;
}

export async function targetThread(target: MessageTarget, finder: TargetFinder): Promise<Id> {
  if ('conversationId' in target) return target.conversationId;
  if ('personId' in target) return finder.openPersonThread(target.personId);
  return finder.createThread([target.agentId], null);
}

export async function forwardMessage(
  client: BackendClient,
  finder: TargetFinder,
  message: Message,
  authorName: string | null,
  fromLabel: string | null,
  target: MessageTarget,
  note: string | null,
): Promise<ForwardedCopy> {
  const me = finder.me;
  if (!me) throw new Error('not signed in');
  const threadId = await targetThread(target, finder);
  const row = forwardCopy(message, authorName, fromLabel, note, me, threadId);
  const { data, error } = await retryWithoutColumn(row, 'forwarded_from', (values) =>
    client.from('messages').insert(values).select('id,conversation_id').single(),
  );
  if (error || !data) throw new Error(error?.message || 'the message could not be forwarded');
  const copy = data as { id: Id; conversation_id: Id };
  return { id: copy.id, conversation_id: copy.conversation_id, forwarded_from: message.id };
}

export async function moveMessage(client: BackendClient, finder: TargetFinder, message: Message, target: MessageTarget): Promise<{ conversation_id: Id }> {
  const threadId = await targetThread(target, finder);
  if (threadId !== message.conversation_id) {
    // A move that the access rules filter away changes no row: that is a refusal, not a move.
    const error = changedNothing(await client.from('messages').update({ conversation_id: threadId }).eq('id', message.id).select('id'));
    if (error) throw new Error(error.message || 'the message could not be moved');
  }
  return { conversation_id: threadId };
}
