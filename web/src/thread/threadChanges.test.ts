import { describe, expect, it } from 'vitest';
import type { RunnerJob } from '../backend/records';
import { message, reaction } from '../test/records';
import { replayed, sameAsHeld, type ThreadChange, type ThreadRows } from './threadChanges';

const at = (minute: number) => `2026-12-01T09:${String(minute).padStart(2, '0')}:00.000Z`;
const m1 = message({ id: 'm1', created_at: at(1), body: 'one' });
const m2 = message({ id: 'm2', created_at: at(2), body: 'two' });
const m3 = message({ id: 'm3', created_at: at(3), body: 'three' });
const job = (status: string): RunnerJob => ({ id: 'j1', message_id: 'm1', conversation_id: 't1', agent_id: 'a1', status });
const rows = (fields: Partial<ThreadRows> = {}): ThreadRows => ({ all: [], reactions: [], jobs: [], watches: [], ...fields });
const jobChange = (eventType: 'INSERT' | 'UPDATE' | 'DELETE', row: RunnerJob): ThreadChange =>
  ({ kind: 'job', change: { eventType, new: eventType === 'DELETE' ? {} : row, old: eventType === 'DELETE' ? { id: row.id } : {} } });

// What a read answered, the changes the channel brought while it was out, and what is held after.
describe('a read with the changes that came while it was out', () => {
  it.each<[string, ThreadRows, ThreadChange[], Partial<ThreadRows>]>([
    ['a message sent after the read was answered is kept, in time order',
      rows({ all: [m1, m3] }), [{ kind: 'message-added', row: m2 }], { all: [m1, m2, m3] }],
    ['a message the read already has is held once',
      rows({ all: [m1, m2] }), [{ kind: 'message-added', row: m2 }], { all: [m1, m2] }],
    ['edits played over a read that already had the last one end on the last one',
      rows({ all: [{ ...m1, body: 'second' }] }),
      [{ kind: 'message-changed', row: { ...m1, body: 'first' } }, { kind: 'message-changed', row: { ...m1, body: 'second' } }],
      { all: [{ ...m1, body: 'second' }] }],
    ['a message deleted after the read stays gone',
      rows({ all: [m1, m2] }), [{ kind: 'message-gone', id: 'm1' }], { all: [m2] }],
    ['a message sent and deleted while the read was out is not held',
      rows({ all: [m1] }), [{ kind: 'message-added', row: m2 }, { kind: 'message-gone', id: 'm2' }], { all: [m1] }],
    ['a message moved in that is older than all shown sits out of view',
      rows({ all: [m2, m3] }), [{ kind: 'message-changed', row: m1 }], { all: [m2, m3] }],
    ['a job that ended after the read said it was running is not working any more',
      rows({ all: [m1], jobs: [job('running')] }), [jobChange('UPDATE', job('done'))], { jobs: [] }],
    ['a job started after the read shows',
      rows({ all: [m1] }), [jobChange('INSERT', job('pending')), jobChange('UPDATE', job('running'))], { jobs: [job('running')] }],
    ['a reaction taken back after the read is gone; one on a message not held is not kept',
      rows({ all: [m1], reactions: [reaction({ message_id: 'm1' })] }),
      [{ kind: 'reaction-removed', old: reaction({ message_id: 'm1' }) }, { kind: 'reaction-added', row: reaction({ message_id: 'm9' }) }],
      { reactions: [] }],
  ])('%s', (_name, read, changes, expected) => {
    expect(replayed(read, changes)).toMatchObject(expected);
  });

  it('no change leaves the read as it was', () => {
    const read = rows({ all: [m1] });
    expect(replayed(read, [{ kind: 'message-gone', id: 'm9' }, { kind: 'message-added', row: m1 }])).toBe(read);
  });
});

describe('a read again that brings what is held', () => {
  const copy = <T,>(row: T): T => JSON.parse(JSON.stringify(row));
  it('gives back the held list when every message is the same', () => {
    const held = [m1, m2];
    expect(sameAsHeld(held, [copy(m1), copy(m2)])).toBe(held);
  });

  it('keeps the held object of each message that did not change, and takes the changed and new ones', () => {
    const edited = { ...copy(m2), body: 'two, edited' };
    const result = sameAsHeld([m1, m2], [copy(m1), edited, copy(m3)]);
    expect(result[0]).toBe(m1);
    expect(result[1]).toBe(edited);
    expect(result.map((m) => m.id)).toEqual(['m1', 'm2', 'm3']);
  });

  it('is a new list when one held is gone', () => {
    const held = [m1, m2];
    const result = sameAsHeld(held, [copy(m2)]);
    expect(result).not.toBe(held);
    expect(result[0]).toBe(m2);
  });
});
