import { describe, expect, it } from 'vitest';
import { dialogHeading, draftReducer, editViewParts, toggleAgent, withEveryAgent, type DialogDraft } from './draft';
import { threadPatch } from './threadPatch';

describe('threadPatch', () => {
  const face = { kind: 'icon', icon: 'star', tone: 'success' };
  const group = { title: 'Sales', purpose: 'Leads', face, home: false };
  it.each([
    ['nothing changed', group, { title: ' Sales ', purpose: 'Leads ', face: { ...face }, home: false }, {}],
    ['a new title, trimmed', group, { title: ' Sales north ' }, { title: 'Sales north' }],
    ['an emptied title keeps the old one', group, { title: '   ' }, {}],
    ['a null title keeps the old one', group, { title: null }, {}],
    ['an emptied purpose is null', group, { purpose: '  ' }, { purpose: null }],
    ['a missing purpose counts as null', { title: 'A', face: null }, { purpose: '' }, {}],
    ['a purpose where there was none', { title: 'A', purpose: null }, { purpose: ' Books ' }, { purpose: 'Books' }],
    ['a face not offered never changes', group, { title: 'Sales' }, {}],
    ['another face', group, { face: { kind: 'initials', tone: 'info' } }, { face: { kind: 'initials', tone: 'info' } }],
    ['the face taken away', group, { face: null }, { face: null }],
    ['no face to no face', { title: 'A' }, { face: null }, {}],
    ['the common-thread flag changed', group, { home: true }, { home: true }],
    ['no common-thread flag on the thread sends none', { title: 'A', home: null }, { home: true }, {}],
    ['a direct thread renamed', { title: 'Ada' }, { title: 'Ada, books' }, { title: 'Ada, books' }],
  ])('%s', (_name, current, edits, patch) => {
    expect(threadPatch(current, edits)).toEqual(patch);
  });
});

describe('the dialog draft', () => {
  const values = { title: 'Sales', purpose: '', face: null, agentIds: ['a'] };
  const start: DialogDraft = { editing: false, saved: values, draft: values };
  it('edits from the saved values, cancels back to them, and saves the draft trimmed', () => {
    let state = draftReducer(start, { type: 'edit' });
    expect(state.editing).toBe(true);
    state = draftReducer(state, { type: 'change', patch: { title: ' Sales north ', agentIds: ['a', 'b'] } });
    expect(draftReducer(state, { type: 'cancel' })).toEqual(start);
    const saved = draftReducer(state, { type: 'saved' });
    expect(saved).toEqual({ editing: false, saved: { ...values, title: 'Sales north', agentIds: ['a', 'b'] }, draft: saved.saved });
  });
});

describe('choosing agents', () => {
  const agents = [
    { id: 'c', first_name: 'cleo', active: true },
    { id: 'b', first_name: 'Bea', active: true },
    { id: 'z', first_name: 'Zed', active: false },
    { id: 'a', first_name: 'Ada', active: true },
  ];
  it.each([
    [[], 'b', ['b']],
    [['b', 'a'], 'b', ['a']],
    [['b'], 'a', ['b', 'a']],
  ])('toggling in %j the agent %s gives %j', (ids, id, next) => {
    expect(toggleAgent(ids, id)).toEqual(next);
  });
  it.each([
    [['b'], ['b', 'a', 'c']],
    [[], ['a', 'b', 'c']],
    [['c', 'a'], ['c', 'a', 'b']],
    [['z'], ['z', 'a', 'b', 'c']],
  ])('the common thread switched on after %j lists %j', (ids, next) => {
    expect(withEveryAgent(ids, agents)).toEqual(next);
  });
});

describe('the edit view', () => {
  const none = { edit: false, asGroup: false, withPurpose: false };
  it.each([
    ['a new thread, one agent', none, 1, { title: false, titleRequired: false, face: false, purpose: false }, 'newThread'],
    ['a new thread, two agents', none, 2, { title: true, titleRequired: true, face: true, purpose: false }, 'newThread'],
    ['a new group, no agent yet', { ...none, asGroup: true }, 0, { title: true, titleRequired: true, face: true, purpose: false }, 'newGroup'],
    ['the members of a direct thread', { ...none, edit: true }, 1, { title: true, titleRequired: false, face: false, purpose: false }, 'members'],
    ['the members of a direct thread, two agents', { ...none, edit: true }, 2, { title: true, titleRequired: true, face: false, purpose: false }, 'members'],
    ['the settings of a group', { edit: true, asGroup: false, withPurpose: true }, 1, { title: true, titleRequired: false, face: true, purpose: true }, 'groupSettings'],
  ] as const)('%s', (_name, flags, chosen, parts, heading) => {
    expect(editViewParts(flags, chosen)).toEqual(parts);
    expect(dialogHeading(flags)).toBe(heading);
  });
});
