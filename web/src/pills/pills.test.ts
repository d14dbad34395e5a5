import { describe, expect, it } from 'vitest';
import { agent } from '../test/records';
import { mentionTargets, pillSet, segments } from './pills';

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
