import { describe, expect, it } from 'vitest';
import { agent } from '../test/records';
import { mentionTargets, pillSet, segments, tagsNamed } from './pills';

describe('mention pills', () => {
  const set = pillSet(mentionTargets([agent({ id: 'ana', handle: 'ana', first_name: 'Ana' })], [{ account_id: 'p1', first_name: 'Anabel', label: 'Anabel B.' }]));
  const pills = (text: string) => segments(text, set).filter((s) => s.pill).map((s) => `${s.pill!.kind}:${s.text}`);

  it.each([
    ['@anabel hi', ['person:@anabel']],
    ['me@ana', []],
    ['@ana, look', ['agent:@ana']],
    ['@ANA and @Anabel', ['agent:@ANA', 'person:@Anabel']],
    ['@anab', []],
    ['no mention', []],
  ])('%j', (text, expected) => expect(pills(text)).toEqual(expected));

  it('keeps the text around the pills', () => {
    expect(segments('hi @ana!', set).map((s) => s.text)).toEqual(['hi ', '@ana', '!']);
  });
});

describe('tag pills', () => {
  const tags = [
    { id: 'cc', name: 'Café crème', slug: 'cafe-creme' },
    { id: 'tag', name: 'tag', slug: 'tag' },
    { id: 'class', name: 'class', slug: 'class' },
    { id: 'pa', name: 'Projet alpha', slug: 'projet-alpha' },
    { id: 'quotes', name: 'quotes', slug: 'quotes' },
    { id: 'box', name: 'inbox', slug: 'inbox' },
    { id: 'bad', name: 'Bad slug', slug: 'Bad_slug' },
  ];
  const set = pillSet(mentionTargets([agent({ id: 'ana', handle: 'ana', first_name: 'Ana' })], []), tags);
  const pills = (text: string) => segments(text, set).filter((s) => s.pill).map((s) => `${s.pill!.kind}:${s.pill!.id}:${s.text}`);

  it.each([
    ['café crème', ['tag:cc:café crème']],
    ['Cafe-Creme', ['tag:cc:Cafe-Creme']],
    ['#café crème at the start', ['tag:cc:#café crème']],
    ['see x.cafe-creme', []],
    ['cafe-creme.fr is a site', []],
    ['end of cafe creme.', ['tag:cc:cafe creme']],
    ['tags and Tags', ['tag:tag:tags', 'tag:tag:Tags']],
    ['a class', ['tag:class:class']],
    ['#"projet alpha" is on', ['tag:pa:#"projet alpha"']],
    // The tag's own slug ends in "s": both sides lose it.
    ['#quotes of the day', ['tag:quotes:#quotes']],
    ['one quote', ['tag:quotes:quote']],
    ['inboxes', []],
    ['inbox', ['tag:box:inbox']],
    ['mail@tag.io', []],
    ['a/tag', []],
    ['tag/b', []],
    ['untagged', []],
    ['x#tag', ['tag:tag:tag']],
    ['(#tag)', ['tag:tag:#tag']],
    ['Bad slug', []],
  ])('%j', (text, expected) => expect(pills(text)).toEqual(expected));

  it('drops a tag pill inside a mention', () => {
    const withTagAna = pillSet(mentionTargets([agent({ id: 'ana', handle: 'ana', first_name: 'Ana' })], []), [{ id: 'ana-tag', name: 'ana', slug: 'ana' }]);
    expect(segments('@ana hi', withTagAna).map((s) => s.pill?.kind ?? '')).toEqual(['agent', '']);
  });

  it('orders the set: mentions, then tags with the most words first', () => {
    expect(set.tags.map((t) => t.id)).toEqual(['cc', 'pa', 'tag', 'class', 'quotes', 'box']);
    expect(set.most).toBe(2);
    expect(set.list[0].kind).toBe('agent');
  });

  it('names the tags a text writes, once each, in order', () => {
    expect(tagsNamed('class then tag then class', tags)).toEqual(['class', 'tag']);
  });
});
