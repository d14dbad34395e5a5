import { describe, expect, it } from 'vitest';
import { faceToneIndex } from './faceToneIndex';
import { drawnFacePicture, initialsPicture } from './pictures';
import { displayName } from './displayName';
import { peopleRows } from './peopleRows';
import { toneOfSeed } from './tones';
import { groupPersonIds, listDiff, nonOwnerPeople } from './groupPeople';

const svgOf = (url: string) => {
  expect(url.startsWith('data:image/svg+xml;utf8,')).toBe(true);
  return decodeURIComponent(url.slice('data:image/svg+xml;utf8,'.length));
};

describe('faceToneIndex', () => {
  it.each([
    ['', 6, 0],
    ['a', 6, 97 % 6],
    ['ab', 6, (97 * 31 + 98) % 9973 % 6],
    ['zzzzzzzz', 1, 0],
  ])('%j over %i is %i', (seed, count, index) => {
    expect(faceToneIndex(seed, count)).toBe(index);
  });

  it('keeps the hash under 9973 as it goes', () => {
    let hash = 0;
    for (const c of 'a long handle of many letters') hash = (hash * 31 + c.charCodeAt(0)) % 9973;
    expect(faceToneIndex('a long handle of many letters', 7)).toBe(hash % 7);
  });

  it('takes the first UTF-16 unit of a character outside the basic plane', () => {
    expect(faceToneIndex('😀', 1000)).toBe(0xd83d % 9973 % 1000);
  });

  it.each([0, 2.5, -1, Number.NaN])('fails for a count of %s', (count) => {
    expect(() => faceToneIndex('x', count)).toThrow(`faceToneIndex: count must be a positive integer, got ${count}`);
  });

  it('gives the empty seed the first tone', () => {
    expect(toneOfSeed('')).toBe('primary');
  });
});

describe('initialsPicture', () => {
  it.each([
    ['ab', 'AB', '26'],
    [' z ', 'Z', '30'],
    ['', '?', '30'],
    ['abc', 'AB', '26'],
    ['<>', '&#60;&#62;', '26'],
    ['&"', '&#38;&#34;', '26'],
    ["'", '&#39;', '30'],
  ])('draws %j as %s at size %s', (letters, shown, size) => {
    const svg = svgOf(initialsPicture(letters, 'success'));
    expect(svg).toContain(`>${shown}</text>`);
    expect(svg).toContain(`font-size="${size}"`);
    expect(svg).toContain('fill="#43A047"');
    expect(svg).not.toMatch(/<script|on\w+=/i);
  });

  it('draws an unknown tone as the first one', () => {
    expect(svgOf(initialsPicture('A', 'nope'))).toContain('fill="#35AAE9"');
  });
});

describe('drawnFacePicture', () => {
  it('wraps the variant by eight, negatives too', () => {
    expect(drawnFacePicture(9, 'info')).toBe(drawnFacePicture(1, 'info'));
    expect(drawnFacePicture(-1, 'info')).toBe(drawnFacePicture(7, 'info'));
  });

  it.each([
    [0, '#F6D7BD', '#3B2A20', 'M16 30'],
    [1, '#E8B98F', '#6B4429', 'M14 40'],
    [5, '#E8B98F', '#1F1F1F', 'M14 40'],
    [7, '#8D5A3B', '#3B2A20', 'M20 15'],
  ])('variant %i has skin %s, hair %s and the outline %s…', (variant, skin, hair, outline) => {
    const svg = svgOf(drawnFacePicture(variant, 'warning'));
    expect(svg).toContain(`<circle cx="32" cy="30" r="14" fill="${skin}"/>`);
    expect(svg).toContain(`<path d="${outline}`);
    expect(svg).toContain(`fill="${hair}"/>`);
    expect(svg.indexOf('fill="#FB8C00"')).toBeLessThan(svg.indexOf('M12 64'));
  });
});

describe('displayName', () => {
  it.each([
    [{ first_name: ' Ann ', last_name: ' Lee ' }, 'Ann Lee'],
    [{ first_name: 'Ann', last_name: '  ' }, 'Ann'],
    [{ first_name: null, last_name: 'Lee' }, 'Lee'],
    [{ email: 'mia.m@vell.test' }, 'mia.m'],
    [{ first_name: ' ', email: '@vell.test' }, 'Someone'],
    [{}, 'Someone'],
    [null, 'Someone'],
  ])('%o is %s', (person, name) => {
    expect(displayName(person, 'Someone')).toBe(name);
  });
});

describe('peopleRows', () => {
  const now = Date.parse('2026-12-10T00:00:00Z');
  const threads = [
    { id: 'g1', kind: 'group' },
    { id: 'g2', kind: 'group' },
    { id: 'old', kind: 'group', archived_at: '2026-01-01T00:00:00Z' },
    { id: 'd1', kind: 'direct' },
  ];
  const members = [
    { conversation_id: 'g2', member_kind: 'human', member_id: 'gus' },
    { conversation_id: 'old', member_kind: 'human', member_id: 'gus' },
    { conversation_id: 'd1', member_kind: 'human', member_id: 'gus' },
    { conversation_id: 'g1', member_kind: 'agent', member_id: 'gus' },
  ];
  const people = [
    { account_id: 'zoe', first_name: 'Zoé', email: 'zoe@x.test', scope: 'family' },
    { account_id: 'gus', first_name: 'Gus', email: 'gus@x.test', scope: 'groups' },
    { account_id: 'own', first_name: 'Olivia', email: 'own@x.test', is_owner: true, scope: 'family' },
    { account_id: 'amy', first_name: 'amy', email: 'amy@x.test', scope: 'family' },
  ];
  const invitations = [
    { id: 'i1', email: 'late@x.test', scope: 'family', expires_at: '2026-12-01T00:00:00Z' },
    { id: 'i2', email: 'BOB@x.test', scope: 'groups', conversation_ids: ['g1', 'gone'], expires_at: '2026-12-20T00:00:00Z' },
    { id: 'i3', email: 'Gus@X.test', scope: 'family', expires_at: '2026-12-20T00:00:00Z' },
    { id: 'i4', email: 'anna@x.test', scope: 'family', expires_at: '2026-12-20T00:00:00Z', accepted_at: '2026-12-02T00:00:00Z' },
    { id: 'i5', email: 'abe@x.test', scope: 'family', expires_at: '2026-12-21T00:00:00Z' },
  ];
  const rows = peopleRows(people, invitations, threads, members, now);

  it('orders owner, people, open invitations, expired ones, each by name or address', () => {
    expect(rows.map((row) => [row.key, row.status])).toEqual([
      ['own', 'owner'],
      ['amy', 'active'],
      ['gus', 'active'],
      ['zoe', 'active'],
      ['invitation:i5', 'invited'],
      ['invitation:i2', 'invited'],
      ['invitation:i1', 'expired'],
    ]);
  });

  it('gives each entry its reach and its groups', () => {
    const by = Object.fromEntries(rows.map((row) => [row.key, [row.role, row.groupIds]]));
    expect(by.own).toEqual(['owner', ['g1', 'g2']]);
    expect(by.gus).toEqual(['groups', ['g2']]);
    expect(by.zoe).toEqual(['family', []]);
    expect(by['invitation:i2']).toEqual(['groups', ['g1']]);
    expect(by['invitation:i1']).toEqual(['family', ['g1', 'g2']]);
  });
});

describe('the people of a group', () => {
  const person = (account_id: string, first_name: string, is_owner = false) =>
    ({ account_id, first_name, last_name: null, email: null, is_owner, scope: 'family' });
  const people = [person('o', 'Olivia', true), person('z', 'zoé'), person('a', 'Ann'), person('m', 'Émile')];

  it('lists everyone but the owner by name, case and accents aside', () => {
    expect(nonOwnerPeople(people).map((p) => p.account_id)).toEqual(['a', 'm', 'z']);
  });

  it('keeps the human members of the thread that are people of the space', () => {
    const members = [
      { conversation_id: 'g', member_kind: 'human', member_id: 'z', answer_order: null },
      { conversation_id: 'g', member_kind: 'agent', member_id: 'a', answer_order: 1 },
      { conversation_id: 'g', member_kind: 'human', member_id: 'stranger', answer_order: null },
      { conversation_id: 'h', member_kind: 'human', member_id: 'm', answer_order: null },
    ] as const;
    expect(groupPersonIds('g', members, people)).toEqual(['z']);
  });

  it('tells what a new list adds and removes', () => {
    expect(listDiff(['a', 'b', 'c'], ['c', 'd', 'a'])).toEqual({ added: ['d'], removed: ['b'] });
    expect(listDiff([], [])).toEqual({ added: [], removed: [] });
  });
});
