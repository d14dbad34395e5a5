// Who may change a person's role or remove a person from a space: the owner only, whatever
// the page shows or hides.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
before(async () => {
  b = await startBackend('vell_test_space_people');
  for (const who of ['owner', 'admin', 'member', 'outsider'] as Who[]) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

const roleOf = async (account: string) => {
  const { data, error } = await as.owner!.from('family_members').select('role').eq('family_id', ids.space).eq('account_id', account);
  assert.equal(error, null);
  return data![0]?.role ?? null;
};

describe('roles and removals in a space', () => {
  test('only the owner sets a role through set_space_role', async () => {
    for (const who of ['admin', 'member', 'outsider'] as Who[]) {
      const { error } = await as[who]!.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.member, p_role: 'admin' });
      assert.equal(error?.code, '42501', `${who} is refused`);
    }
    assert.equal(await roleOf(ids.member), 'member');
    const { error } = await as.owner!.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.member, p_role: 'admin' });
    assert.equal(error, null);
    assert.equal(await roleOf(ids.member), 'admin');
    await as.owner!.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.member, p_role: 'member' });
  });

  test('a role outside admin and member, or for someone outside the space, is refused', async () => {
    const owner = as.owner!;
    assert.equal((await owner.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.member, p_role: 'owner' })).error?.code, '22023');
    assert.match((await owner.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.outsider, p_role: 'admin' })).error!.message,
      /not a member of the space/);
  });

  test('a direct write of the role column changes nothing for anyone but the owner', async () => {
    for (const who of ['admin', 'member'] as Who[]) {
      const { data, error } = await as[who]!.from('family_members').update({ role: 'admin' })
        .eq('family_id', ids.space).eq('account_id', ids.member).select('account_id');
      assert.equal(error, null);
      assert.deepEqual(data, [], `${who} changes no row`);
    }
    assert.equal(await roleOf(ids.member), 'member');
    const self = await as.member!.from('family_members').insert({ family_id: ids.space, account_id: ids.outsider, role: 'admin' });
    assert.ok(self.error, 'nobody adds a person by hand');
  });

  test('an administrator cannot remove a person; the owner can; a person may leave', async () => {
    const byAdmin = await as.admin!.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.member).select('account_id');
    assert.deepEqual(byAdmin.data, []);
    const byMember = await as.member!.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.admin).select('account_id');
    assert.deepEqual(byMember.data, []);
    assert.equal(await roleOf(ids.member), 'member');
    assert.equal(await roleOf(ids.admin), 'admin');
    const byOwner = await as.owner!.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.member).select('account_id');
    assert.deepEqual(byOwner.data, [{ account_id: ids.member }]);
    const leaving = await as.admin!.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.admin).select('account_id');
    assert.deepEqual(leaving.data, [{ account_id: ids.admin }]);
  });
});
