import { describe, expect, it } from 'vitest';
import { SettingsTabs, shownTab, tabVisible } from './tabs';

const owner = { isOwner: true, amAdmin: false };
const admin = { isOwner: false, amAdmin: true };
const member = { isOwner: false, amAdmin: false };

describe('who sees which settings tab', () => {
  it.each([
    ['owner', owner, [...SettingsTabs]],
    ['admin', admin, ['family', 'agents', 'people']],
    ['member', member, ['family']],
  ])('the %s sees %j', (_who, roles, tabs) => {
    expect(SettingsTabs.filter((tab) => tabVisible(tab, roles))).toEqual(tabs);
  });

  it.each([
    ['agents', admin, true, 'agents'],
    ['agents', member, false, null],
    ['agents', member, true, 'family'],
    ['supervision', admin, true, 'family'],
    ['supervision', member, true, 'family'],
    ['supervision', owner, false, 'supervision'],
    ['family', member, false, 'family'],
    [null, member, false, 'family'],
    ['nonsense', owner, true, 'family'],
  ] as const)('asking for %s as %o with roles known %s shows %s', (wanted, roles, known, shown) => {
    expect(shownTab(wanted, roles, known)).toBe(shown);
  });
});
