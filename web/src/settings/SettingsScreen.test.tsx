import { describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { TextTable } from '../texts/table';
import { SettingsScreen } from './SettingsScreen';
import type { SettingsSpace } from './SettingsSpace';

type Answer = { data: unknown; error: unknown };

/** A client whose table reads answer no rows, and whose admin question answers when told. */
function clientAnswering(admin: Promise<Answer>) {
  const rows = (): unknown =>
    new Proxy(() => {}, {
      get: (_target, key) => (key === 'then' ? (done: (a: Answer) => unknown) => Promise.resolve({ data: [], error: null }).then(done) : rows),
      apply: () => rows(),
    });
  return {
    from: () => rows(),
    rpc: (name: string) => (name === 'is_space_admin' ? admin : Promise.resolve({ data: null, error: null })),
    auth: { getSession: async () => ({ data: { session: null } }) },
  } as never;
}

const space = (isOwner: boolean): SettingsSpace => ({
  me: 'me',
  families: [{ id: 's', name: 'Maison', owner_id: isOwner ? 'me' : 'other', created_at: '' }],
  family: { id: 's', name: 'Maison', owner_id: isOwner ? 'me' : 'other', created_at: '' },
  isOwner,
  agents: [],
  conversations: [],
  members: [],
  people: [],
  openable: [],
  reload: async () => {},
  chooseFamily: async () => {},
  openPersonThread: async () => 't',
  createThread: async () => 't',
  updateThread: async () => {},
  setMembers: async () => {},
  setGroupPeople: async () => {},
  deleteThread: async () => {},
  archiveThread: async () => {},
  restoreThread: async () => {},
});

function open(initialTab: string, isOwner: boolean, admin: Promise<Answer>) {
  const onTab = vi.fn();
  render(
    <SettingsScreen
      client={clientAnswering(admin)}
      texts={TextTable.en}
      space={space(isOwner)}
      email="me@vell.test"
      onChange={() => {}}
      openThread={() => {}}
      onClose={() => {}}
      onTab={onTab}
      initialTab={initialTab}
      deleteAccount={async () => {}}
    />,
  );
  return onTab;
}

const selected = () => screen.queryAllByRole('tab').find((tab) => tab.getAttribute('aria-selected') === 'true')?.textContent ?? null;

describe('the tab asked for', () => {
  it('waits for the roles: an administrator asking for Agents gets Agents, never Account first', async () => {
    let answer: (a: Answer) => void = () => {};
    const onTab = open('agents', false, new Promise((done) => (answer = done)));
    await act(async () => {});
    expect(selected()).toBeNull();
    expect(onTab).not.toHaveBeenCalled();
    await act(async () => answer({ data: true, error: null }));
    expect(selected()).toBe('Agents');
    expect(onTab.mock.calls).toEqual([['agents']]);
  });

  it.each([
    ['a member', { data: false, error: null }],
    ['anyone, on a back end without roles', { data: null, error: { code: 'PGRST202', message: 'no such function' } }],
  ])('gives %s asking for Supervision the Account tab once the roles are known', async (_who, answer) => {
    const onTab = open('supervision', false, Promise.resolve(answer));
    await act(async () => {});
    expect(selected()).toBe('Account');
    expect(onTab.mock.calls).toEqual([['family']]);
  });

  it('shows the owner the tab asked for at once, without asking for roles', async () => {
    const onTab = open('supervision', true, new Promise(() => {}));
    expect(selected()).toBe('Supervision');
    expect(onTab.mock.calls).toEqual([['supervision']]);
    await act(async () => {});
  });
});
