import { describe, expect, it } from 'vitest';
import type { Tag } from '../backend/records';
import { en } from '../texts/en';
import { filterAction } from './filterAction';
import { managerRows } from './managerOrder';
import { addressTags, parseTagLink, shareLink, slugList, windowAddress } from './tagLinks';
import { tagItem, tagLevel, tagName } from './tagItems';

const D = 'vell.example';

describe('tag links', () => {
  it.each([
    ['vell://tag/alpha,beta/?view=cards', { slugs: ['alpha', 'beta'], view: 'cards', object: null }],
    ['VELL://TAG', { slugs: [], view: 'messages', object: null }],
    ['  https://vell.example/t/quotes  ', { slugs: ['quotes'], view: 'messages', object: null }],
    ['https://VELL.example/fr/t/quotes#x', { slugs: ['quotes'], view: 'messages', object: null }],
    ['https://vell.example/t/a, a ,b', { slugs: ['a', 'b'], view: 'messages', object: null }],
    ['https://vell.example/t/caf%C3%A9+cr%C3%A8me', { slugs: ['café crème'], view: 'messages', object: null }],
    ['https://vell.example/t/a?view=Cards', { slugs: ['a'], view: 'messages', object: null }],
    ['vell://tag?object=%20https://app.tamo.test/c/x/contacts/1%20', { slugs: [], view: 'messages', object: 'https://app.tamo.test/c/x/contacts/1' }],
    ['vell://tag?object=http://app.tamo.test/c/x', { slugs: [], view: 'messages', object: null }],
    ['vell://tag/bad%zz', { slugs: ['bad%zz'], view: 'messages', object: null }],
  ])('%j', (text, expected) => expect(parseTagLink(text, D)).toEqual(expected));

  it.each([
    'vell://tags/a', 'https://vell.example/tx/a', 'https://other.example/t/a', 'http://vell.example/t/a', 'https://vell.example/nl/t/a', 'vell://new?agent=ada', '',
  ])('%j is no tag link', (text) => expect(parseTagLink(text, D)).toBeNull());

  it('writes share links with /t/, escaped slugs and the cards view', () => {
    expect(shareLink(['a b', 'c'], 'messages', D)).toBe('https://vell.example/t/a%20b,c');
    expect(shareLink(['alpha', 'beta'], 'cards', D)).toBe('https://vell.example/t/alpha,beta?view=cards');
    expect(parseTagLink(shareLink(['a b', 'c'], 'cards', D), D)).toEqual({ slugs: ['a b', 'c'], view: 'cards', object: null });
  });

  it.each([
    ['http://x/index.html', ['a', 'b'], 'messages', 'http://x/index.html?tag=a,b'],
    ['http://x/?k=1#h', ['a'], 'cards', 'http://x/?k=1&tag=a&view=cards#h'],
    ['http://x/?tag=old&view=cards&k=1', ['new'], 'messages', 'http://x/?k=1&tag=new'],
    ['http://x/?tag=old&view=cards#h', [], 'messages', 'http://x/#h'],
  ] as const)('window address of %j', (current, slugs, view, expected) => expect(windowAddress(current, slugs, view)).toBe(expected));

  it('reads the window address with the slug rules', () => {
    expect(addressTags('?tag=a,%20b,,a&view=cards')).toEqual({ slugs: ['a', 'b'], view: 'cards' });
    expect(slugList(' , ')).toEqual([]);
  });
});

describe('tag items', () => {
  it('names a tag by its rename when not blank', () => {
    expect(tagName({ name: 'found', renamed_name: '  Kept  ' })).toBe('Kept');
    expect(tagName({ name: 'found', renamed_name: '   ' })).toBe('found');
    expect(tagItem({ id: '1', name: 'n', slug: 'n', pinned: null })).toMatchObject({ pinned: false, kind: null, message_count: 0 });
    expect([tagLevel('confidential'), tagLevel('top'), tagLevel(null)]).toEqual(['confidential', 'internal', 'internal']);
  });
});

describe('filter action', () => {
  const a = { id: 'a', name: 'alpha', slug: 'alpha' };
  const b = { id: 'b', name: 'beta', slug: 'beta' };
  const c = { id: 'c', name: 'gamma', slug: 'gamma' };
  it.each([
    [a, [], true, false, 'open', ['a'], 'Find the messages about alpha'],
    [a, [a], true, false, 'remove', [], 'Take alpha out of the filter'],
    [a, [a, b], true, false, 'open', ['a'], 'Find the messages about alpha · Cmd- or Ctrl-click takes it out of the filter'],
    [c, [a, b], true, false, 'open', ['c'], 'Find the messages about gamma · Cmd- or Ctrl-click adds it to the filter'],
    [c, [a, b], true, true, 'add', ['a', 'b', 'c'], 'Add gamma to the filter · Cmd- or Ctrl-click adds it to the filter'],
    [a, [a, b], true, true, 'remove', ['b'], 'Take alpha out of the filter · Cmd- or Ctrl-click takes it out of the filter'],
    [a, [a], true, true, 'remove', [], 'Take alpha out of the filter'],
    [b, [a], false, true, 'open', ['b'], 'Find the messages about beta'],
  ] as const)('%#', (tag, selected, several, modifier, action, ids, title) => {
    const choice = filterAction(tag, selected, en, { several, modifier });
    expect([choice.action, choice.selection.map((t) => t.id), choice.title]).toEqual([action, ids, title]);
  });
});

describe('tags manager order', () => {
  const row = (fields: Partial<Tag>): Tag => ({ id: fields.name!, family_id: 'f', slug: fields.name!, message_count: 0, ...fields } as Tag);
  const rows = [
    row({ name: 'café', message_count: 3, kind: 'project', last_message_at: '2026-12-01T00:00:00Z' }),
    row({ name: 'budget', message_count: 9, last_message_at: '2026-12-03T00:00:00Z' }),
    row({ name: 'hidden', message_count: 50, hidden: true, kind: 'general' }),
    row({ name: 'kept', message_count: 1, pinned: true, kind: 'person', last_message_at: '2026-11-01T00:00:00Z' }),
    row({ name: 'café noir', message_count: 2 }),
  ];
  const names = (list: Tag[]) => list.map((r) => r.name);
  it.each([
    ['', 'none', null, ['kept', 'budget', 'café', 'café noir', 'hidden']],
    ['cafe', 'none', null, ['café', 'café noir']],
    ['noir CAFE', 'none', null, ['café noir']],
    ['', 'unsorted', null, ['budget', 'café noir']],
    ['', 'project', null, ['café']],
    ['', 'none', { key: 'last', direction: 'asc' }, ['kept', 'café', 'budget', 'café noir', 'hidden']],
    ['', 'none', { key: 'last', direction: 'desc' }, ['budget', 'café', 'kept', 'café noir', 'hidden']],
    ['', 'none', { key: 'count', direction: 'desc' }, ['hidden', 'budget', 'café', 'café noir', 'kept']],
    ['', 'none', { key: 'name', direction: 'asc' }, ['budget', 'café', 'café noir', 'hidden', 'kept']],
  ] as const)('%j %j %j', (search, kind, sort, expected) => expect(names(managerRows(rows, search, kind, sort, true))).toEqual(expected));

  it('ignores a kind sort and filter while rows carry no kinds', () => {
    expect(names(managerRows(rows, '', 'project', { key: 'kind', direction: 'asc' }, false))).toEqual(['kept', 'budget', 'café', 'café noir', 'hidden']);
  });
});
