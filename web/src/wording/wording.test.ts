import { describe, expect, it } from 'vitest';
import { TextTable } from '../texts/table';
import { everyText, grantLabel, grantLine, grantModeText, handleFromName, normalizeLevel, normalizeReplyMode, replyDraftOf, shortText, watchScheduleText } from '.';

const t = TextTable.en;

describe('grant wording', () => {
  it.each([
    [{ kind: 'tag', target: 't1', label: 'Acme' }, 'Messages tagged Acme'],
    [{ kind: 'tag', target: 't1', label: null }, 'Messages of a tag'],
    [{ kind: 'connector', target: 'tavily' }, 'Web search (Tavily)'],
    [{ kind: 'connector', target: 'constructor' }, 'constructor'],
    [{ kind: 'other', target: 'drive' }, 'drive'],
  ])('labels %o as %s', (grant, label) => {
    expect(grantLabel(grant, t)).toBe(label);
  });

  it.each([
    [{ kind: 'tag', target: 'x', mode: 'read', scope: 'always' }, 'read', 'read · always'],
    [{ kind: 'tag', target: 'x', mode: 'write', scope: 'thread' }, 'read and write', 'read and write · in this thread'],
    [{ kind: 'connector', target: 'notion', mode: 'read', scope: 'once' }, 'use', 'use · once'],
    [{ kind: 'tag', target: 'x', mode: 'use', scope: 'once', used_at: '2026-12-01T00:00:00Z' }, 'use', 'use · once, used'],
    [{ kind: 'tag', target: 'x', mode: null, scope: null }, 'read', 'read · always'],
  ])('reads %o as %s, %s', (grant, mode, line) => {
    expect(grantModeText(grant, t)).toBe(mode);
    expect(grantLine(grant, t)).toBe(line);
  });
});

describe('watch schedules', () => {
  it.each([
    ['1 day', 'every day'],
    ['3 days', 'every 3 days'],
    [' 03Days ', 'every 03 days'],
    ['1 hour', 'every hour'],
    ['12hours', 'every 12 hours'],
    ['02:00:00', 'every 2 hours'],
    ['01:00:00', 'every hour'],
    ['weekly', 'every weekly'],
    ['02:30:00', 'every 02:30:00'],
  ])('%s reads as %s', (every, text) => {
    expect(everyText(every, t)).toBe(text);
  });

  it('writes "now" for a missing or invalid time, and the repeat only when there is one', () => {
    expect(watchScheduleText(null, null, t)).toBe('now');
    expect(watchScheduleText('not a time', '1 day', t)).toBe('now · every day');
    expect(watchScheduleText('2026-12-03T09:05:00Z', '  ', t, 'en-GB')).toMatch(/^3 Dec,? \d\d:05$/);
  });
});

describe('short texts and handles', () => {
  it.each([
    ['  two\n\nlines  ', 140, 'two lines'],
    ['   ', 140, null],
    [null, 140, null],
    ['a'.repeat(140), 140, 'a'.repeat(140)],
    ['a'.repeat(141), 140, `${'a'.repeat(139)}…`],
    ['abcd efgh', 6, 'abcd…'],
    ['😀😀😀😀', 3, '😀😀…'],
  ])('shortText(%j, %i) is %j', (text, limit, out) => {
    expect(shortText(text, limit)).toBe(out);
  });

  it.each([
    ['Zoé Martin', 'zoemartin'],
    ['Ann-Lise_2', 'annlise2'],
    ['Ærø', 'r'],
    ['', ''],
  ])('handleFromName(%s) is %s', (name, handle) => {
    expect(handleFromName(name)).toBe(handle);
  });
});

describe('levels, reply modes and reply drafts', () => {
  it('reads unknown levels as internal and unknown modes as direct', () => {
    expect(['public', 'strictly_confidential', 'secret', null].map(normalizeLevel)).toEqual(['public', 'strictly_confidential', 'internal', 'internal']);
    expect(['draft', 'silent', 'loud', undefined].map(normalizeReplyMode)).toEqual(['draft', 'silent', 'direct', 'direct']);
  });

  it.each([
    [{ kind: 'reply_draft', for: 'acc-1' }, 'acc-1'],
    [{ kind: 'reply_draft', for: 7 }, null],
    [{ kind: 'page', for: 'acc-1' }, null],
    [null, null],
    ['reply_draft', null],
  ])('replyDraftOf(%j) is %j', (card, out) => {
    expect(replyDraftOf(card)).toBe(out);
  });
});
