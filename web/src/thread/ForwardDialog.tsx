// Forward a message to an agent, a person or a group (with a word to go with it), or move it to
// another group. An artifact card can also be kept on a CRM contact's timeline.
import { useEffect, useId, useMemo, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { backend } from '../backend/client';
import type { Message } from '../backend/records';
import { cardTitle, isArtifactCard } from '../cards/cardFacts';
import { AgentAvatar, AIBadge, GroupAvatar, PersonAvatar, displayName } from '../faces';
import { inputClass } from '../kit/form';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { cn } from '../kit/cn';
import type { ForwardedCopy, MessageTarget, SpaceState } from '../space/types';
import { fill, type Texts } from '../texts';
import { recentCrmContacts, shareArtifact, type CrmContact, type ShareAnswer } from './crmContacts';
import { forwardTargets, type ForwardTarget } from './forwardTargets';

export interface ForwardDialogProps {
  space: SpaceState;
  texts: Texts;
  mode: 'forward' | 'move';
  message: Message;
  authorName: string;
  onClose(): void;
  /** The copy made by a forward (the open thread lists it under the message). */
  onForwarded?(copy: ForwardedCopy): void;
  /** The thread the message went to by a move. */
  onMoved?(threadId: string): void;
}

function targetOf(choice: ForwardTarget): MessageTarget {
  if (choice.kind === 'group') return { conversationId: choice.thread.id };
  if (choice.threadId) return { conversationId: choice.threadId };
  return choice.kind === 'agent' ? { agentId: choice.agent.id } : { personId: choice.personId };
}

function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="mt-3">
      <h3 id={id} className="px-1 text-xs font-semibold uppercase tracking-wide text-ink-faint">{title}</h3>
      {hint ? <p className="px-1 text-xs text-ink-soft">{hint}</p> : null}
      <div role="radiogroup" aria-labelledby={id} className="mt-1 flex flex-col">{children}</div>
    </section>
  );
}

function Choice({ chosen, onChoose, children }: { chosen: boolean; onChoose: () => void; children: ReactNode }) {
  return (
    <button type="button" role="radio" aria-checked={chosen} onClick={onChoose}
      className={cn('flex min-w-0 items-center gap-3 rounded-lg px-2 py-1.5 text-left text-sm text-ink outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand',
        chosen && 'bg-brand-fill')}>
      {children}
    </button>
  );
}

export function ForwardDialog({ space, texts, mode, message, authorName, onClose, onForwarded, onMoved }: ForwardDialogProps) {
  const [choice, setChoice] = useState<string | null>(null);
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [contacts, setContacts] = useState<CrmContact[]>([]);
  const [shared, setShared] = useState<{ answer: ShareAnswer; name: string } | null>(null);
  const titleId = useId();
  const form = useRef<HTMLFormElement>(null);
  const artifact = mode === 'forward' && message.kind === 'card' && isArtifactCard(message.card);

  const targets = useMemo(
    () =>
      forwardTargets(
        {
          me: space.me ?? '',
          isOwner: space.isOwner,
          agents: space.agents,
          people: space.people.map((p) => ({ account_id: p.account_id, name: displayName(p, texts.someone) })),
          threads: space.conversations,
          members: space.members,
          openable: space.openable.map((p) => p.account_id),
          from: message.conversation_id,
        },
        mode,
      ),
    [space, texts, message.conversation_id, mode],
  );

  useEffect(() => {
    if (!artifact || !space.family) return;
    let live = true;
    void recentCrmContacts(backend(), space.family.id).then((found) => live && setContacts(found));
    return () => {
      live = false;
    };
  }, [artifact, space.family]);

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    form.current?.querySelector<HTMLElement>('[role="radio"]')?.focus();
    return () => before?.focus?.();
  }, []);

  const source = space.conversations.find((t) => t.id === message.conversation_id);
  const fromLabel = source?.kind === 'group' ? source.title ?? '' : '';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const picked = targets.find((t) => t.key === choice);
    const contact = contacts.find((c) => `crm:${c.contact}` === choice);
    if (!picked && !contact) {
      setError(texts.forwardPick);
      return;
    }
    setBusy(true);
    setError(null);
    try {
      if (contact) {
        const card = (message.card ?? {}) as Record<string, unknown>;
        const text = (key: string) => (typeof card[key] === 'string' ? (card[key] as string) : null);
        const answer = await shareArtifact(contact, {
          messageId: message.id, title: cardTitle(message.card) ?? '', caption: text('caption'), url: text('url'),
          media: text('media') ?? 'image', maker: text('made_by'), note: note.trim() || null,
        });
        setShared({ answer, name: contact.name });
        return;
      }
      if (mode === 'forward') {
        const copy = await space.forwardMessage(message, authorName, fromLabel, targetOf(picked!), note.trim());
        onForwarded?.(copy);
      } else {
        const moved = await space.moveMessage(message, targetOf(picked!));
        onMoved?.(moved.conversation_id);
      }
      onClose();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };

  const arrows = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onClose();
      return;
    }
    const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    if (!step || !(event.target as HTMLElement).matches('[role="radio"]')) return;
    const radios = [...(form.current?.querySelectorAll<HTMLElement>('[role="radio"]') ?? [])];
    const at = radios.indexOf(event.target as HTMLElement);
    event.preventDefault();
    radios[(at + step + radios.length) % radios.length]?.focus();
  };

  const agents = targets.filter((t) => t.kind === 'agent');
  const people = targets.filter((t) => t.kind === 'person');
  const groups = targets.filter((t) => t.kind === 'group');
  const sharedText = shared ? fill(shared.answer === 'done' ? texts.artifactShared : shared.answer === 'refused' ? texts.artifactShareRefused : texts.artifactShareFailed, { name: shared.name }) : null;

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4" onMouseDown={(event) => event.target === event.currentTarget && !busy && onClose()}>
      <form ref={form} role="dialog" aria-modal="true" aria-labelledby={titleId} onSubmit={submit} onKeyDown={arrows}
        className="flex max-h-[85dvh] w-full max-w-md flex-col overflow-hidden rounded-xl border border-line bg-paper shadow-xl">
        {/* Laid out as the other dialogs: a ruled heading, the choices scrolling, a ruled foot. */}
        <h2 id={titleId} className="border-b border-line px-6 pb-4 pt-5 text-lg font-semibold text-ink">{mode === 'forward' ? texts.forwardTo : texts.moveTo}</h2>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 pb-4 pt-1">
          {agents.length ? (
            <Section title={texts.agents}>
              {agents.map((t) => t.kind === 'agent' && (
                <Choice key={t.key} chosen={choice === t.key} onChoose={() => setChoice(t.key)}>
                  <AgentAvatar agent={t.agent} size={32} />
                  <span className="min-w-0 flex-1">
                    <span className="flex items-center gap-1.5"><span className="truncate font-medium">{t.agent.first_name}</span><AIBadge label={texts.ai} title={texts.aiAgent} /></span>
                    {t.agent.role ? <span className="block truncate text-xs text-ink-soft">{t.agent.role}</span> : null}
                  </span>
                </Choice>
              ))}
            </Section>
          ) : null}
          {people.length ? (
            <Section title={texts.people}>
              {people.map((t) => t.kind === 'person' && (
                <Choice key={t.key} chosen={choice === t.key} onChoose={() => setChoice(t.key)}>
                  <PersonAvatar person={space.people.find((p) => p.account_id === t.personId)} name={t.name} size={32} />
                  <span className="min-w-0 flex-1 truncate font-medium">{t.name}</span>
                </Choice>
              ))}
            </Section>
          ) : null}
          {groups.length ? (
            <Section title={texts.threads}>
              {groups.map((t) => t.kind === 'group' && (
                <Choice key={t.key} chosen={choice === t.key} onChoose={() => setChoice(t.key)}>
                  <GroupAvatar face={t.thread.face} title={t.thread.title} size={32} />
                  <span className="min-w-0 flex-1 truncate font-medium">{t.thread.title || texts.group}</span>
                </Choice>
              ))}
            </Section>
          ) : null}
          {artifact && contacts.length ? (
            <Section title={texts.crmContacts} hint={texts.crmContactsHint}>
              {contacts.map((c) => (
                <Choice key={c.contact} chosen={choice === `crm:${c.contact}`} onChoose={() => setChoice(`crm:${c.contact}`)}>
                  <PersonAvatar person={{ account_id: c.contact, first_name: c.name }} name={c.name} size={32} />
                  <span className="min-w-0 flex-1 truncate font-medium">{c.name}</span>
                </Choice>
              ))}
            </Section>
          ) : null}
        </div>
        {mode === 'forward' && !shared ? (
          <label className="block border-t border-line px-6 pt-4 text-sm">
            <span className="sr-only">{texts.forwardNote}</span>
            <textarea rows={2} value={note} onChange={(event) => setNote(event.target.value)} placeholder={texts.forwardNote} className={cn(inputClass, 'resize-none')} />
          </label>
        ) : null}
        {error ? <p role="alert" className="px-6 pt-2 text-sm text-danger">{error}</p> : null}
        {sharedText ? <p role="status" className={cn('px-6 pt-2 text-sm', shared?.answer === 'done' ? 'text-ok' : 'text-danger')}>{sharedText}</p> : null}
        <div className={cn('flex items-center justify-end gap-2 px-6 py-4', !(mode === 'forward' && !shared) && 'border-t border-line')}>
          {shared?.answer === 'done' ? (
            <PrimaryButton type="button" onClick={onClose}>{texts.close}</PrimaryButton>
          ) : (
            <>
              <QuietButton disabled={busy} onClick={onClose}>{texts.cancel}</QuietButton>
              <PrimaryButton disabled={busy}>{mode === 'forward' ? texts.forward : texts.move}</PrimaryButton>
            </>
          )}
        </div>
      </form>
    </div>
  );
}
