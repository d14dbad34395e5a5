import { describe, expect, it } from 'vitest';
import { directChoice, type DirectChoice } from './directThreads';

type Row = { id: string; archived_at: string | null };
const live = (id: string): Row => ({ id, archived_at: null });
const archived = (id: string): Row => ({ id, archived_at: '2026-12-20T10:00:00Z' });

describe('directChoice', () => {
  // [case, threads, owner, choice]
  const cases: [string, Row[], boolean, DirectChoice][] = [
    ['no thread: the owner makes one', [], true, { kind: 'make' }],
    ['no thread: anyone else makes one', [], false, { kind: 'make' }],
    ['a live thread is opened', [live('a')], false, { kind: 'open', id: 'a' }],
    ['a live thread wins over an archived one before it', [archived('a'), live('b')], true, { kind: 'open', id: 'b' }],
    ['only archived: the owner brings the first back', [archived('a'), archived('b')], true, { kind: 'restore', id: 'a' }],
    ['only archived: anyone else gets a new thread, the archive stays', [archived('a')], false, { kind: 'make' }],
  ];
  it.each(cases)('%s', (_, threads, owner, choice) => {
    expect(directChoice(threads, owner)).toEqual(choice);
  });
});
