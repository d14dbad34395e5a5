import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { Person } from '../../backend/records';
import { TextTable } from '../../texts/table';
import type { PaneProps, SettingsSpace } from '../SettingsSpace';
import { PeopleTab } from './PeopleTab';

/** A client whose reads answer no rows and whose procedures answer nothing. */
function quietClient() {
  const rows = (): unknown =>
    new Proxy(() => {}, {
      get: (_target, key) => (key === 'then' ? (done: (a: unknown) => unknown) => Promise.resolve({ data: [], error: null }).then(done) : rows),
      apply: () => rows(),
    });
  return { from: () => rows(), rpc: () => Promise.resolve({ data: null, error: null }) } as never;
}

const person = (account_id: string, first_name: string, is_owner = false): Person => ({ account_id, first_name, last_name: null, email: `${first_name.toLowerCase()}@vell.test`, is_owner, scope: 'family' });
const olivia = person('olivia', 'Olivia', true);
const adam = person('adam', 'Adam');
const mia = person('mia', 'Mia');

function openAs(me: Person, openable: Person[]) {
  const openPersonThread = vi.fn(async () => 'thread-with-olivia');
  const openThread = vi.fn();
  const space = {
    me: me.account_id,
    family: { id: 's', name: 'Maison', owner_id: olivia.account_id, created_at: '' },
    isOwner: me === olivia,
    conversations: [],
    members: [],
    people: [olivia, adam, mia],
    openable,
    openPersonThread,
  } as unknown as SettingsSpace;
  const props = { client: quietClient(), texts: TextTable.en, space, focus: null, showTab: () => {}, openThread } as unknown as PaneProps;
  render(<PeopleTab {...props} />);
  const choose = (name: string) => fireEvent.click(within(screen.getByRole('navigation', { name: 'People' })).getByRole('button', { name: new RegExp(`^${name}`) }));
  const openButton = (name: string) => screen.queryByRole('button', { name: `Open the thread with ${name}` });
  return { choose, openButton, openPersonThread, openThread };
}

describe('"Open the thread" in the People tab', () => {
  it('is offered to an administrator for the owner only, the one person the back end lets them reach', async () => {
    const tab = openAs(adam, [olivia]);
    await act(async () => {});
    tab.choose('Mia');
    expect(tab.openButton('Mia')).toBeNull();
    tab.choose('Olivia');
    fireEvent.click(tab.openButton('Olivia')!);
    await act(async () => {});
    expect(tab.openPersonThread).toHaveBeenCalledWith('olivia');
    expect(tab.openThread).toHaveBeenCalledWith('thread-with-olivia');
  });

  it('is offered to the owner for everyone else', async () => {
    const tab = openAs(olivia, [adam, mia]);
    await act(async () => {});
    tab.choose('Mia');
    expect(tab.openButton('Mia')).not.toBeNull();
    tab.choose('Olivia');
    expect(tab.openButton('Olivia')).toBeNull();
  });
});
