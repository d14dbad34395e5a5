// The rows of the Groups tab: the groups in use, and every archived thread.
import type { Agent, Id, Person, Thread, ThreadMember } from '../../backend/records';
import { displayName } from '../../faces/displayName';
import type { Texts } from '../../texts';
import { pageLocale } from '../../locale/formatLocale';

const collator = new Intl.Collator(pageLocale(), { numeric: true, sensitivity: 'base' });
const time = (iso: string | null | undefined) => (iso ? Date.parse(iso) : Number.NaN);

/** Newest `last_message_at` first, those with one before those without, then by title. */
export function orderGroups(threads: readonly Thread[]): Thread[] {
  return threads
    .filter((t) => t.kind === 'group' && !t.archived_at)
    .sort((a, b) => {
      const ta = time(a.last_message_at);
      const tb = time(b.last_message_at);
      if (!Number.isNaN(ta) || !Number.isNaN(tb)) {
        if (Number.isNaN(ta)) return 1;
        if (Number.isNaN(tb)) return -1;
        if (ta !== tb) return tb - ta;
      }
      return collator.compare(a.title ?? '', b.title ?? '');
    });
}

/** Every archived thread, most recently archived first. */
export function orderArchived(threads: readonly Thread[]): Thread[] {
  return threads.filter((t) => !!t.archived_at).sort((a, b) => time(b.archived_at) - time(a.archived_at));
}

/** Its agents' first names in answering order (no order: 99), then its people ("You" for the owner). */
export function groupLine(threadId: Id, members: readonly ThreadMember[], agents: readonly Agent[], people: readonly Person[], texts: Texts): string {
  const mine = members.filter((m) => m.conversation_id === threadId);
  const names = mine
    .filter((m) => m.member_kind === 'agent')
    .sort((a, b) => (a.answer_order ?? 99) - (b.answer_order ?? 99))
    .map((m) => agents.find((a) => a.id === m.member_id)?.first_name)
    .filter((name): name is string => !!name);
  const humans = mine
    .filter((m) => m.member_kind === 'human')
    .map((m) => people.find((p) => p.account_id === m.member_id))
    .filter((p): p is Person => !!p)
    .map((p) => (p.is_owner ? texts.you : displayName(p, texts.someone)));
  const agentPart = names.length ? names.join(', ') : texts.groupNoAgent;
  return humans.length ? `${agentPart} · ${humans.join(', ')}` : agentPart;
}

/** The first agent of a thread, in answering order. */
export function firstAgent(threadId: Id, members: readonly ThreadMember[], agents: readonly Agent[]): Agent | null {
  const member = members
    .filter((m) => m.conversation_id === threadId && m.member_kind === 'agent')
    .sort((a, b) => (a.answer_order ?? 99) - (b.answer_order ?? 99))
    .find((m) => agents.some((a) => a.id === m.member_id));
  return member ? (agents.find((a) => a.id === member.member_id) ?? null) : null;
}

export function lastMessageLine(thread: Pick<Thread, 'last_message_at'>, texts: Texts, locale: string = pageLocale()): string {
  if (!thread.last_message_at) return texts.groupNoMessage;
  const when = new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' }).format(new Date(thread.last_message_at));
  return texts.groupLast.replace('{when}', when);
}
