// The thread dialog's state: what is saved, what is being edited, and whether the edit view shows.
import type { Id } from '../backend/records';
import { pageLocale } from '../locale/formatLocale';

export interface DraftValues {
  title: string;
  purpose: string;
  face: unknown;
  /** In answering order. */
  agentIds: Id[];
  /** Only when people can be picked. */
  personIds?: Id[];
  /** Only for the settings of a group. */
  home?: boolean;
}

export interface DialogDraft {
  editing: boolean;
  saved: DraftValues;
  draft: DraftValues;
}

export type DraftAction =
  | { type: 'edit' }
  | { type: 'change'; patch: Partial<DraftValues> }
  | { type: 'cancel' }
  | { type: 'saved' };

export function draftReducer(state: DialogDraft, action: DraftAction): DialogDraft {
  switch (action.type) {
    case 'edit':
      return { ...state, editing: true, draft: state.saved };
    case 'change':
      return { ...state, draft: { ...state.draft, ...action.patch } };
    case 'cancel':
      return { ...state, editing: false, draft: state.saved };
    case 'saved': {
      const saved = { ...state.draft, title: state.draft.title.trim(), purpose: state.draft.purpose.trim() };
      return { editing: false, saved, draft: saved };
    }
  }
}

/** A chosen agent leaves the order; an unchosen one joins it last. */
export function toggleAgent(agentIds: readonly Id[], id: Id): Id[] {
  return agentIds.includes(id) ? agentIds.filter((x) => x !== id) : [...agentIds, id];
}

/**
 * The common-thread switch turned on: every active agent not chosen yet joins after the chosen
 * ones, by first name.
 */
export function withEveryAgent(agentIds: readonly Id[], agents: readonly { id: Id; first_name: string; active: boolean }[]): Id[] {
  const collator = new Intl.Collator(pageLocale(), { sensitivity: 'base' });
  const rest = agents
    .filter((a) => a.active && !agentIds.includes(a.id))
    .sort((a, b) => collator.compare(a.first_name, b.first_name))
    .map((a) => a.id);
  return [...agentIds, ...rest];
}

export interface DialogFlags {
  /** An existing thread. */
  edit: boolean;
  asGroup: boolean;
  withPurpose: boolean;
}

/** Which parts of the edit view show for the flags and the number of chosen agents. */
export function editViewParts({ edit, asGroup, withPurpose }: DialogFlags, chosen: number) {
  const many = chosen > 1;
  return {
    title: many || edit || asGroup,
    titleRequired: many || asGroup,
    face: edit ? withPurpose : many || asGroup,
    purpose: withPurpose,
  };
}

export type Heading = 'groupSettings' | 'members' | 'newGroup' | 'newThread';

export function dialogHeading({ edit, asGroup, withPurpose }: DialogFlags): Heading {
  if (withPurpose) return 'groupSettings';
  if (edit) return 'members';
  if (asGroup) return 'newGroup';
  return 'newThread';
}
