// The operations of the space data: what the screens change through it.
import type { Id, Thread, ThreadMember, ThreadPatch } from '../backend/records';
import { changedNothing, failure } from '../backend/writes';
import { isIosShell } from '../bridge/platform';
import { directThreadPerson } from '../faces/threadPeople';
import { cacheClear } from './cache';
import { directChoice } from './directThreads';
import { installId } from './installId';
import { forwardMessage, moveMessage, type MessageOpsContext } from './messageOps';
import type { SpaceStore } from './SpaceStore';
import { FAMILY_KEY, local, writeStored } from './storage';
import { orderThreads, ownRowsOf, reorderRows, type OwnRowChange } from './threadOrder';
import type { SpaceBirthForm, SpaceOperations } from './types';
import { spaceBirthForm } from '../onboarding/spaceBirthForm';

const MEMBER_KEY = 'conversation_id,member_kind,member_id';

type NewMember = Pick<ThreadMember, 'member_kind' | 'member_id' | 'answer_order'>;

/** The first agent's handle: its first name without accents, only a-z and 0-9. */
export function handleOf(firstName: string): string {
  return firstName.trim().toLowerCase().normalize('NFD').replace(/[^a-z0-9]/g, '');
}

/** A PostgREST list of ids for `in` and `not in` filters. */
const idList = (ids: readonly Id[]) => `(${ids.map((id) => `"${id.replace(/["\\]/g, '')}"`).join(',')})`;

export function makeOperations(store: SpaceStore): SpaceOperations {
  const client = () => store.client;
  const data = () => store.data;

  // A space whose agent could not be added: a retry adds only the agent to it, never a second space.
  let halfMade: { familyId: Id; me: Id; name: string } | null = null;

  function directThreadsWithAgent(agentId: Id): Thread[] {
    const { conversations, members } = data();
    const holds = (t: Thread) => members.some((m) => m.conversation_id === t.id && m.member_kind === 'agent' && m.member_id === agentId);
    return conversations.filter((t) => t.kind === 'direct' && holds(t));
  }

  /** The existing direct thread to show, brought back first when archived; null when one is to be made. */
  async function existingDirect(threads: readonly Thread[]): Promise<Id | null> {
    const choice = directChoice(threads, data().isOwner);
    if (choice.kind === 'make') return null;
    if (choice.kind === 'restore') await setArchived(choice.id, false);
    return choice.id;
  }

  async function writeThread(kind: string, title: string | null, face: unknown, others: NewMember[]): Promise<Id> {
    const { family, me } = data();
    if (!family) throw new Error('no family');
    if (!me) throw new Error('not signed in');
    const row = { family_id: family.id, kind, title, created_by: me, ...(kind === 'group' && face ? { face } : {}) };
    const made = await client().from('conversations').insert(row).select().single();
    if (made.error) throw failure(made.error);
    const id = (made.data as Thread).id;
    const list = [{ member_kind: 'human', member_id: me, answer_order: null }, ...others].map((m) => ({ conversation_id: id, ...m }));
    const joined = await client().from('conversation_members').insert(list);
    await store.reload();
    if (joined.error) throw failure(joined.error);
    return id;
  }

  async function saveOwnRows(rows: OwnRowChange[]): Promise<void> {
    const { me, members } = data();
    if (!me || rows.length === 0) return;
    const byThread = new Map(rows.map((r) => [r.conversation_id, r]));
    const next = members.map((m) => {
      const change = m.member_kind === 'human' && m.member_id === me ? byThread.get(m.conversation_id) : undefined;
      return change ? { ...m, pinned: change.pinned, position: change.position } : m;
    });
    const own = ownRowsOf(members, me);
    for (const r of rows) if (!own.has(r.conversation_id)) next.push({ ...r, member_kind: 'human', member_id: me, answer_order: null });
    store.set({ members: next });
    const { error } = await client()
      .from('conversation_members')
      .upsert(rows.map((r) => ({ ...r, member_kind: 'human', member_id: me })), { onConflict: MEMBER_KEY });
    if (error) {
      await store.reload();
      throw failure(error);
    }
  }

  async function setArchived(threadId: Id, archived: boolean): Promise<void> {
    const at = archived ? new Date().toISOString() : null;
    store.set({ conversations: data().conversations.map((t) => (t.id === threadId ? { ...t, archived_at: at } : t)) });
    const { error } = await client().rpc(archived ? 'archive_conversation' : 'restore_conversation', { p_conversation_id: threadId });
    if (error) {
      await store.reload();
      throw failure(error);
    }
  }

  async function signOutHere(): Promise<void> {
    if (isIosShell()) {
      const { error } = await client().from('devices').update({ push_token: null }).eq('id', installId());
      if (error) console.error('forget pushes', error);
    }
    store.freeze();
    await cacheClear();
    const { error } = await client().auth.signOut({ scope: 'local' });
    if (error) throw failure(error);
  }

  const ops: SpaceOperations = {
    reload: () => store.reload(),

    async chooseFamily(spaceId) {
      writeStored(local, FAMILY_KEY, spaceId);
      await store.reload();
    },

    async createFamily(form: SpaceBirthForm) {
      const birth = spaceBirthForm(form);
      if (!birth) throw new Error('a family needs a name and a first agent');
      const { me } = data();
      if (!me) throw new Error('not signed in');
      let familyId: Id;
      if (halfMade && halfMade.me === me) {
        familyId = halfMade.familyId;
        if (birth.space.name !== halfMade.name) {
          const renamed = await client().from('families').update(birth.space).eq('id', familyId);
          if (renamed.error) throw failure(renamed.error);
          halfMade = { ...halfMade, name: birth.space.name };
        }
      } else {
        const made = await client().from('families').insert({ owner_id: me, ...birth.space }).select('id').single();
        if (made.error) throw failure(made.error);
        familyId = (made.data as { id: Id }).id;
        halfMade = { familyId, me, name: birth.space.name };
      }
      writeStored(local, FAMILY_KEY, familyId);
      const agent = await client().from('agents').insert({ family_id: familyId, ...birth.agent });
      if (!agent.error) halfMade = null;
      await store.reload();
      if (agent.error) throw failure(agent.error);
    },

    async createThread(agentIds, title, forceGroup = false, face) {
      const direct = agentIds.length === 1 && !forceGroup;
      if (direct) {
        const existing = await existingDirect(directThreadsWithAgent(agentIds[0]));
        if (existing) return existing;
      }
      const agentTitle = data().agents.find((a) => a.id === agentIds[0])?.first_name ?? null;
      const members = agentIds.map((member_id, i) => ({ member_kind: 'agent', member_id, answer_order: i + 1 }));
      return writeThread(direct ? 'direct' : 'group', direct ? agentTitle : title, direct ? undefined : face, members);
    },

    async openPersonThread(accountId) {
      const { conversations, members, people, me, isOwner, family } = data();
      const theirs = conversations.filter((t) => directThreadPerson(t, members, people, me)?.account_id === accountId);
      const existing = await existingDirect(theirs);
      if (existing) return existing;
      // Only the owner writes a direct thread with a person; anyone else asks the back end,
      // which never answers the owner's archived one.
      if (isOwner) return writeThread('direct', null, undefined, [{ member_kind: 'human', member_id: accountId, answer_order: null }]);
      if (!family) throw new Error('no family');
      const { data: id, error } = await client().rpc('open_person_thread', { p_family_id: family.id, p_account_id: accountId });
      if (error) throw failure(error);
      await store.reload();
      return id as Id;
    },

    async updateThread(threadId, patch: ThreadPatch) {
      const result = await client().from('conversations').update(patch).eq('id', threadId).select('id');
      const error = changedNothing(result);
      if (error) throw failure(error);
      store.set({
        conversations: data().conversations.map((t) =>
          t.id === threadId ? { ...t, ...patch } : patch.home === true && t.home ? { ...t, home: false } : t,
        ),
      });
    },

    async setMembers(threadId, agentIds) {
      let drop = client().from('conversation_members').delete().eq('conversation_id', threadId).eq('member_kind', 'agent');
      if (agentIds.length) drop = drop.not('member_id', 'in', idList(agentIds));
      const dropped = await drop;
      if (dropped.error) throw failure(dropped.error);
      for (const [i, member_id] of agentIds.entries()) {
        const { error } = await client()
          .from('conversation_members')
          .upsert({ conversation_id: threadId, member_kind: 'agent', member_id, answer_order: i + 1 }, { onConflict: MEMBER_KEY });
        if (error) throw failure(error);
      }
      await store.reload();
    },

    async setGroupPeople(threadId, accountIds) {
      const { people, members } = data();
      const candidates = new Set(people.filter((p) => !p.is_owner).map((p) => p.account_id));
      const current = members.filter((m) => m.conversation_id === threadId && m.member_kind === 'human' && candidates.has(m.member_id)).map((m) => m.member_id);
      const removed = current.filter((id) => !accountIds.includes(id));
      const added = accountIds.filter((id) => !current.includes(id));
      if (removed.length) {
        const { error } = await client().from('conversation_members').delete().eq('conversation_id', threadId).eq('member_kind', 'human').in('member_id', removed);
        if (error) throw failure(error);
      }
      if (added.length) {
        const rows = added.map((member_id) => ({ conversation_id: threadId, member_kind: 'human', member_id, answer_order: null }));
        const { error } = await client().from('conversation_members').upsert(rows, { onConflict: MEMBER_KEY, ignoreDuplicates: true });
        if (error) throw failure(error);
      }
      if (removed.length || added.length) await store.reload();
    },

    async deleteThread(threadId) {
      const error = changedNothing(await client().from('conversations').delete().eq('id', threadId).select('id'));
      if (error) throw failure(error);
      store.set({ conversations: data().conversations.filter((t) => t.id !== threadId) });
    },

    archiveThread: (threadId) => setArchived(threadId, true),
    restoreThread: (threadId) => setArchived(threadId, false),

    async markRead(threadId) {
      const { conversations, unread } = data();
      const ids = threadId ? [threadId] : conversations.filter((t) => (unread[t.id] ?? 0) > 0).map((t) => t.id);
      if (ids.length === 0) return;
      const left = { ...unread };
      for (const id of ids) delete left[id];
      store.set({ unread: left });
      const results = await Promise.all(ids.map((id) => client().rpc('mark_conversation_read', { p_conversation_id: id })));
      const failed = results.find((r) => r.error);
      if (failed?.error) {
        await store.rereadUnread().catch(() => {});
        throw failure(failed.error);
      }
    },

    setPinned: (threadId, pinned) => saveOwnRows([{ conversation_id: threadId, pinned, position: null }]),

    async moveThread(draggedId, targetId) {
      const { conversations, members, me } = data();
      const ordered = orderThreads(conversations.filter((t) => !t.archived_at), members, me);
      await saveOwnRows(reorderRows(ordered, ownRowsOf(members, me), draggedId, targetId));
    },

    forwardMessage: (message, authorName, fromLabel, target, note) => forwardMessage(messageContext, message, authorName, fromLabel, target, note),
    moveMessage: (message, target) => moveMessage(messageContext, message, target),

    signOut: signOutHere,

    async deleteAccount() {
      const { error } = await client().rpc('delete_my_account');
      if (error) throw failure(error);
      store.freeze();
      await cacheClear();
      await client().auth.signOut({ scope: 'local' }).catch(() => {});
    },
  };

  const messageContext: MessageOpsContext = {
    get client() {
      return store.client;
    },
    data,
    createThread: ops.createThread,
    openPersonThread: ops.openPersonThread,
    reload: ops.reload,
  };
  return ops;
}
