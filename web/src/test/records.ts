// Rows for tests: a full record with the few fields a case cares about.
import type { Agent, Message, Reaction, Thread, ThreadMember } from '../backend/records';

export function message(fields: Partial<Message> = {}): Message {
  return {
    id: 'm1', conversation_id: 't1', sender_kind: 'human', sender_id: 'me', kind: 'text', body: null, transcript: null,
    card: null, created_at: '2026-12-01T09:00:00.000Z', reply_to: null, attachment_ids: [], runner_id: null, runtime_id: null,
    archived_at: null, dispatch_status: 'none', ...fields,
  };
}

export function agent(fields: Partial<Agent> = {}): Agent {
  return { id: 'a1', family_id: 'f', first_name: 'Ada', handle: 'ada', role: null, runtime_id: null, picture_url: null, active: true, ...fields };
}

export function thread(fields: Partial<Thread> = {}): Thread {
  return { id: 't1', family_id: 'f', kind: 'group', title: 'Projects', home: false, runner_id: null, runtime_id: null, archived_at: null, last_message_at: null, ...fields };
}

export function member(conversation_id: string, member_kind: ThreadMember['member_kind'], member_id: string): ThreadMember {
  return { conversation_id, member_kind, member_id, answer_order: member_kind === 'agent' ? 1 : null };
}

export function reaction(fields: Partial<Reaction> = {}): Reaction {
  return { message_id: 'm1', member_kind: 'human', member_id: 'me', emoji: '👍', created_at: '2026-12-01T09:00:00Z', ...fields };
}
