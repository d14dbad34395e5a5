// One dialog makes and shapes threads: a new thread or group, or the members and settings of an
// existing one, with a read view for those who only look.
import { useId, useReducer, useRef, useState } from 'react';
import type { Agent, Id, Person } from '../backend/records';
import { failureText } from '../backend/errors';
import { GroupAvatar } from '../faces/GroupAvatar';
import type { GroupFace } from '../faces/groupFace';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { cn } from '../kit/cn';
import { Field, FormNotice, inputClass } from '../kit/form';
import { Modal } from '../kit/Modal';
import { Switch } from '../kit/Switch';
import type { Texts } from '../texts';
import { dialogHeading, draftReducer, editViewParts, toggleAgent, withEveryAgent, type DialogFlags, type DraftValues } from './draft';
import { FaceEditor } from './FaceEditor';
import { AgentPickRow, PersonPickRow, PickList } from './PickRows';

export interface SubmitValues {
  agentIds: Id[];
  /** Trimmed; null when empty or not offered. */
  title: string | null;
  /** Only with a purpose: trimmed, null when empty. */
  purpose?: string | null;
  /** Only when the face editor showed. */
  face?: GroupFace | null;
  home?: boolean;
  personIds?: Id[];
}

export interface ThreadDialogInput {
  agents: readonly Agent[];
  initial: DraftValues;
  flags: DialogFlags;
  readFirst: boolean;
  canEdit: boolean;
  /** The people of the thread for the read view. */
  threadPeople: readonly Person[];
  /** The people who may be picked; null when people are not picked here. */
  pickable: readonly Person[] | null;
  /** Opens with the focus in the title field (a rename). */
  focusTitle?: boolean;
  texts: Texts;
  onSubmit(values: SubmitValues): Promise<void>;
  onClose(): void;
}

const sectionTitle = 'text-xs font-semibold uppercase tracking-wide text-ink-faint';

export function ThreadDialog(props: ThreadDialogInput) {
  const { agents, flags, texts, canEdit, pickable } = props;
  const readFirst = props.readFirst || !canEdit;
  const [state, dispatch] = useReducer(draftReducer, { editing: !readFirst, saved: props.initial, draft: props.initial });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const running = useRef(false);
  const headingId = useId();
  const titleId = useId();
  const purposeId = useId();
  const heading = texts[dialogHeading(flags)];
  const close = () => !running.current && props.onClose();

  const { draft } = state;
  const parts = editViewParts(flags, draft.agentIds.length);
  const byId = new Map(agents.map((a) => [a.id, a]));
  const listed = [...agents.filter((a) => a.active), ...draft.agentIds.map((id) => byId.get(id)).filter((a): a is Agent => !!a && !a.active)];
  const change = (patch: Partial<DraftValues>) => {
    setError('');
    dispatch({ type: 'change', patch });
  };

  const submit = async () => {
    if (running.current) return;
    if (draft.agentIds.length === 0) return setError(texts.pickOneAgent);
    running.current = true;
    setBusy(true);
    setError('');
    try {
      await props.onSubmit({
        agentIds: draft.agentIds,
        title: parts.title ? draft.title.trim() || null : null,
        ...(parts.purpose ? { purpose: draft.purpose.trim() || null } : {}),
        ...(parts.face ? { face: (draft.face ?? null) as GroupFace | null } : {}),
        ...(draft.home !== undefined ? { home: draft.home } : {}),
        ...(pickable ? { personIds: draft.personIds ?? [] } : {}),
      });
      if (readFirst) dispatch({ type: 'saved' });
      else props.onClose();
    } catch (failure) {
      console.error('thread dialog', failure);
      setError(failureText(failure));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  if (!state.editing) return <ReadView {...props} values={state.saved} headingId={headingId} heading={heading} onEdit={() => dispatch({ type: 'edit' })} onClose={close} />;

  return (
    <Modal labelledBy={headingId} name="thread" validate onSubmit={() => void submit()} onDismiss={close}>
      <h2 id={headingId} className="border-b border-line px-6 pb-4 pt-5 text-lg font-semibold text-ink">{heading}</h2>
      <div className="min-h-0 flex-1 space-y-5 overflow-y-auto px-6 py-5">
        {parts.title ? (
          <Field label={texts.threadTitle} htmlFor={titleId}>
            <input id={titleId} value={draft.title} required={parts.titleRequired} data-autofocus={props.focusTitle || undefined}
              onChange={(e) => change({ title: e.target.value })} className={inputClass} />
          </Field>
        ) : null}
        {parts.face ? (
          <section aria-label={texts.groupFace} className="space-y-2">
            <h3 className={sectionTitle}>{texts.groupFace}</h3>
            <FaceEditor face={draft.face} title={draft.title} texts={texts} onChange={(face) => change({ face })} />
          </section>
        ) : null}
        {parts.purpose ? (
          <Field label={texts.groupPurpose} htmlFor={purposeId} hint={texts.groupPurposeHelp}>
            <textarea id={purposeId} rows={4} value={draft.purpose} placeholder={texts.groupPurposeHint}
              onChange={(e) => change({ purpose: e.target.value })} className={cn(inputClass, 'resize-y')} />
          </Field>
        ) : null}
        {draft.home !== undefined ? (
          <Switch label={texts.homeThread} hint={texts.homeThreadHint} checked={draft.home}
            onChange={(on) => change(on ? { home: true, agentIds: withEveryAgent(draft.agentIds, agents) } : { home: false })} />
        ) : null}
        <section className="space-y-2">
          <h3 className={sectionTitle}>{texts.agents}</h3>
          <PickList label={texts.agents}>
            {listed.map((agent) => {
              const at = draft.agentIds.indexOf(agent.id);
              return <AgentPickRow key={agent.id} agent={agent} place={at < 0 ? null : at + 1} texts={texts} onToggle={() => change({ agentIds: toggleAgent(draft.agentIds, agent.id) })} />;
            })}
          </PickList>
          <p className="text-xs text-ink-faint">{texts.answerOrderHint}</p>
        </section>
        {pickable ? (
          <section className="space-y-2">
            <h3 className={sectionTitle}>{texts.people}</h3>
            {pickable.length === 0 ? (
              <p className="text-sm text-ink-soft">{texts.groupNoPeople}</p>
            ) : (
              <PickList label={texts.people}>
                {pickable.map((person) => {
                  const picked = draft.personIds?.includes(person.account_id) ?? false;
                  return <PersonPickRow key={person.account_id} person={person} picked={picked} texts={texts}
                    onToggle={() => change({ personIds: toggleAgent(draft.personIds ?? [], person.account_id) })} />;
                })}
              </PickList>
            )}
            <p className="text-xs text-ink-faint">{texts.groupPeopleHint}</p>
          </section>
        ) : null}
        <FormNotice error={error} />
      </div>
      <div className="flex items-center justify-end gap-2 border-t border-line px-6 py-4">
        <QuietButton disabled={busy} onClick={() => (readFirst ? dispatch({ type: 'cancel' }) : close())}>{texts.cancel}</QuietButton>
        <PrimaryButton disabled={busy}>{flags.edit ? texts.save : texts.create}</PrimaryButton>
      </div>
    </Modal>
  );
}

interface ReadViewProps extends ThreadDialogInput {
  values: DraftValues;
  headingId: string;
  heading: string;
  onEdit(): void;
}

function ReadView({ values, headingId, heading, agents, flags, threadPeople, canEdit, texts, onEdit, onClose }: ReadViewProps) {
  const byId = new Map(agents.map((a) => [a.id, a]));
  const chosen = values.agentIds.map((id) => byId.get(id)).filter((a): a is Agent => !!a);
  return (
    <Modal labelledBy={headingId} name="thread-read" onDismiss={onClose}>
      <h2 id={headingId} className="border-b border-line px-6 pb-4 pt-5 text-lg font-semibold text-ink">{heading}</h2>
      <div className="min-h-0 flex-1 space-y-5 overflow-y-auto px-6 py-5">
        <div className="flex items-center gap-3">
          {flags.withPurpose ? <GroupAvatar face={values.face} title={values.title} size={40} /> : null}
          <div className="min-w-0">
            <p className="text-xs text-ink-faint">{texts.threadTitle}</p>
            <p className="truncate text-base font-semibold text-ink">{values.title || texts.group}</p>
          </div>
        </div>
        {flags.withPurpose ? (
          <section className="space-y-1">
            <h3 className={sectionTitle}>{texts.groupPurpose}</h3>
            <p className={cn('whitespace-pre-wrap text-sm', values.purpose ? 'text-ink' : 'text-ink-faint')}>{values.purpose || texts.groupPurposeNone}</p>
          </section>
        ) : null}
        {values.home ? (
          <section className="space-y-1">
            <h3 className="text-sm font-medium text-ink">{texts.homeThread}</h3>
            <p className="text-xs text-ink-faint">{texts.homeThreadHint}</p>
          </section>
        ) : null}
        <section className="space-y-1">
          <h3 className={sectionTitle}>{texts.agents}</h3>
          {chosen.map((agent, i) => <AgentPickRow key={agent.id} agent={agent} place={i + 1} texts={texts} />)}
        </section>
        {threadPeople.length ? (
          <section className="space-y-1">
            <h3 className={sectionTitle}>{texts.people}</h3>
            {threadPeople.map((person) => <PersonPickRow key={person.account_id} person={person} texts={texts} />)}
          </section>
        ) : null}
      </div>
      <div className="flex items-center justify-end gap-2 border-t border-line px-6 py-4">
        <QuietButton onClick={onClose}>{texts.close}</QuietButton>
        {canEdit ? <PrimaryButton type="button" onClick={onEdit}>{texts.edit}</PrimaryButton> : null}
      </div>
    </Modal>
  );
}
