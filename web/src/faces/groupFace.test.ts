import { describe, expect, it } from 'vitest';
import { groupLetters, readGroupFace } from './groupFace';
import { initialsOf } from './initials';
import { directThreadPerson, threadPeople } from './threadPeople';

describe('readGroupFace', () => {
  it.each([
    [{ kind: 'icon', icon: 'rocket', tone: 'success' }, { kind: 'icon', icon: 'rocket', tone: 'success' }],
    [{ kind: 'icon', icon: 'dragon', tone: 'success' }, null],
    [{ kind: 'icon', icon: 'star', tone: 'plum' }, { kind: 'icon', icon: 'star', tone: 'primary' }],
    [{ kind: 'initials', letters: 'ab' }, { kind: 'initials', letters: 'ab', tone: 'primary' }],
    [{ kind: 'initials', tone: 'error' }, { kind: 'initials', tone: 'error' }],
    [{ kind: 'emoji' }, null],
    [null, null],
    ['heart', null],
  ])('%j reads as %j', (value, face) => {
    expect(readGroupFace(value)).toEqual(face);
  });
});

describe('groupLetters', () => {
  it.each([
    [{ letters: ' xy ' }, 'Sales team', 'XY'],
    [{}, 'sales  team north', 'ST'],
    [{ letters: '  ' }, 'books', 'B'],
    [{}, '', '?'],
    [{}, null, '?'],
  ])('%j with the title %j gives %s', (face, title, letters) => {
    expect(groupLetters(face, title)).toBe(letters);
  });
});

describe('initialsOf', () => {
  it.each([
    ['ann', 'lee', 'AL'],
    [' émile ', null, 'É'],
    ['', '', '?'],
    [null, ' zed', 'Z'],
  ])('%j %j gives %s', (first, last, letters) => {
    expect(initialsOf(first, last)).toBe(letters);
  });
});

describe('who a thread is with', () => {
  const people = [
    { account_id: 'own', first_name: 'Olivia', last_name: null, email: null, is_owner: true, scope: 'family' },
    { account_id: 'mia', first_name: 'Mia', last_name: null, email: null, is_owner: false, scope: 'family' },
  ];
  const member = (conversation_id: string, member_kind: string, member_id: string) => ({ conversation_id, member_kind, member_id, answer_order: null });
  const members = [member('d1', 'human', 'own'), member('d1', 'human', 'mia'), member('d2', 'human', 'own'), member('d2', 'agent', 'a1'), member('d3', 'human', 'own'), member('d3', 'human', 'gone')];

  it('names the other person of a person-to-person thread only', () => {
    expect(directThreadPerson({ id: 'd1', kind: 'direct' }, members, people, 'own')?.account_id).toBe('mia');
    expect(directThreadPerson({ id: 'd2', kind: 'direct' }, members, people, 'own')).toBeNull();
    expect(directThreadPerson({ id: 'd1', kind: 'group' }, members, people, 'own')).toBeNull();
    expect(directThreadPerson({ id: 'd3', kind: 'direct' }, members, people, 'own')).toMatchObject({ account_id: 'gone', first_name: null, is_owner: false });
  });

  it('lists the owner first, and nobody when alone', () => {
    expect(threadPeople('d1', members, people).map((p) => p.account_id)).toEqual(['own', 'mia']);
    expect(threadPeople('d2', members, people)).toEqual([]);
  });
});
