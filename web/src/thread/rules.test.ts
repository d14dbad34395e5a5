import { describe, expect, it } from 'vitest';
import { agent, member, message, thread } from '../test/records';
import { forwardCopy } from './forwardCopy';
import { forwardTargets, type TargetInputs } from './forwardTargets';
import { handOverFor, handOverFrom } from './handOver';
import { dayLine, placeMessages } from './grouping';
import { audioExtension, fileExtension, fileMessageKind, targetColumns } from './uploads';

describe('the forward copy', () => {
  it.each([
    ['a text', message({ body: 'Pay the rent\nby Friday' }), 'Olivia', 'Projects', null,
      { kind: 'text', body: '**Olivia** · Projects\n\n> Pay the rent\n> by Friday', attachment_ids: [] }],
    ['a voice message, by its transcript, without the sound', message({ kind: 'audio', transcript: 'call the bank', attachment_ids: ['x'] }), 'Olivia', null, null,
      { kind: 'text', body: '**Olivia**\n\n> call the bank', attachment_ids: [] }],
    ['an image without text keeps its file and says no empty quote', message({ kind: 'image', attachment_ids: ['img'] }), 'Ada', 'Family', null,
      { kind: 'image', body: '**Ada** · Family', attachment_ids: ['img'] }],
    ['markdown, blank lines as ">" alone, with a note first', message({ body: '## Plan\n\n- one\n- two' }), null, 'Family', '  look  ',
      { kind: 'text', body: 'look\n\nFamily\n\n> ## Plan\n>\n> - one\n> - two', attachment_ids: [] }],
    ['a card with its title and action added when not in the text', message({ kind: 'card', body: 'Shall I?', card: { title: 'Send invoices', action: 'Shall I?' } }), 'Ada', null, null,
      { kind: 'text', body: '**Ada**\n\n> Shall I?\n>\n> Send invoices', attachment_ids: [] }],
    ['nothing known about where it comes from', message({ body: 'hi' }), null, null, null,
      { kind: 'text', body: '> hi', attachment_ids: [] }],
  ])('%s', (_name, source, author, from, note, expected) => {
    const row = forwardCopy(source, author, from, note, 'me', 'target');
    expect(row).toMatchObject({ ...expected, conversation_id: 'target', sender_kind: 'human', sender_id: 'me', forwarded_from: source.id });
  });

  it('an artifact card goes as the card itself, with the note as its body', () => {
    const card = { kind: 'artifact', title: 'Deck', url: 'https://example.com/deck' };
    const row = forwardCopy(message({ kind: 'card', body: 'The deck', card, attachment_ids: ['a'] }), 'Ada', 'Family', ' for you ', 'me', 't2');
    expect(row).toMatchObject({ kind: 'card', body: 'for you', card, attachment_ids: [] });
  });
});

describe('forward targets', () => {
  const base: TargetInputs = {
    me: 'me', isOwner: true,
    agents: [agent({ id: 'ada' }), agent({ id: 'bruno', first_name: 'Bruno' }), agent({ id: 'old', active: false })],
    people: [{ account_id: 'me', name: 'Me' }, { account_id: 'mia', name: 'Mia' }, { account_id: 'gus', name: 'Gus' }, { account_id: 'zoe', name: 'Zoe' }],
    threads: [
      thread({ id: 'ada-direct', kind: 'direct', title: 'Ada' }),
      thread({ id: 'mia-direct', kind: 'direct', title: null }),
      thread({ id: 'family', kind: 'group', title: 'Family' }),
      thread({ id: 'projects', kind: 'group', title: 'Projects' }),
      thread({ id: 'gone', kind: 'group', title: 'Gone', archived_at: '2026-01-01T00:00:00Z' }),
    ],
    members: [member('ada-direct', 'agent', 'ada'), member('mia-direct', 'human', 'me'), member('mia-direct', 'human', 'mia')],
    openable: ['gus'],
    from: 'family',
  };
  const keys = (inputs: TargetInputs, mode?: 'forward' | 'move') => forwardTargets(inputs, mode).map((t) => t.key);

  it.each([
    ['the owner: active agents, people with a thread or who may be asked, other groups', base, undefined,
      ['a:ada', 'a:bruno', 'p:mia', 'p:gus', 'c:projects']],
    ['anyone else gets no agents', { ...base, isOwner: false }, undefined, ['p:mia', 'p:gus', 'c:projects']],
    ['from the direct thread with Ada, Ada is left out', { ...base, from: 'ada-direct' }, undefined, ['a:bruno', 'p:mia', 'p:gus', 'c:family', 'c:projects']],
    ['from the thread with Mia, Mia is left out', { ...base, from: 'mia-direct' }, undefined, ['a:ada', 'a:bruno', 'p:gus', 'c:family', 'c:projects']],
    ['moving offers the groups only', base, 'move' as const, ['c:projects']],
  ])('%s', (_name, inputs, mode, expected) => {
    expect(keys(inputs, mode)).toEqual(expected);
  });

  it('knows the direct threads it reaches', () => {
    const targets = forwardTargets(base);
    expect(targets.find((t) => t.key === 'a:ada')).toMatchObject({ threadId: 'ada-direct' });
    expect(targets.find((t) => t.key === 'a:bruno')).toMatchObject({ threadId: null });
    expect(targets.find((t) => t.key === 'p:mia')).toMatchObject({ threadId: 'mia-direct', name: 'Mia' });
  });
});

describe('the hand-over', () => {
  const agents = [agent({ id: 'ada', handle: 'ada', first_name: 'Ada' }), agent({ id: 'bruno', handle: 'bruno', first_name: 'Bruno' }),
    agent({ id: 'cleo', handle: 'cleo', first_name: 'Cléo', active: false })];
  const group = thread({ kind: 'group', title: 'Projects' });
  const direct = thread({ kind: 'direct', title: 'Ada' });
  const context = { isOwner: true, thread: group, withPerson: false, threadAgentIds: ['ada'], spaceAgents: agents };
  const ids = (text: string, over: Partial<typeof context> = {}) => {
    const result = handOverFor(text, { ...context, ...over });
    return result.kind === 'none' ? 'none' : `${result.kind}:${result.agents.map((a) => a.id).join(',')}`;
  };

  it.each([
    ['a group asks about a mentioned agent who is not in it', '@bruno can you help?', {}, 'ask:bruno'],
    ['a member mentioned is no hand-over', '@ada look', {}, 'none'],
    ['by first name, any case', 'ask @BRUNO', {}, 'ask:bruno'],
    ['an inactive agent is not called in', '@cleo hi', {}, 'none'],
    ['an "@" inside a word calls nobody', 'mail me@bruno', {}, 'none'],
    ['a direct thread with one agent hands over without asking', '@bruno take it', { thread: direct }, 'hand:bruno'],
    ['a direct thread with two agents does not apply', '@bruno take it', { thread: direct, threadAgentIds: ['ada', 'x'] }, 'none'],
    ['only the owner hands over', '@bruno', { isOwner: false }, 'none'],
    ['not in a thread with a person', '@bruno', { withPerson: true }, 'none'],
    ['not in a public thread', '@bruno', { thread: thread({ kind: 'public' }) }, 'none'],
  ])('%s', (_name, text, over, expected) => {
    expect(ids(text, over)).toBe(expected);
  });

  it('says where the copy comes from', () => {
    expect(handOverFrom(group, 'thread with {name}')).toBe('Projects');
    expect(handOverFrom(direct, 'thread with {name}')).toBe('thread with Ada');
    expect(handOverFrom(thread({ kind: 'direct', title: null }), 'thread with {name}')).toBeNull();
  });
});

describe('sender groups and day lines', () => {
  const at = (iso: string, fields = {}) => message({ created_at: iso, ...fields });
  const flags = (list: ReturnType<typeof at>[]) => placeMessages(list).map((p) => `${p.first ? 'F' : '-'}${p.last ? 'L' : '-'}${p.newDay ? 'D' : ''}`);

  it.each([
    ['one sender within five minutes is one group', [at('2026-12-01T09:00:00'), at('2026-12-01T09:04:59')], ['F-D', '-L']],
    ['five minutes apart starts a new group', [at('2026-12-01T09:00:00'), at('2026-12-01T09:05:00')], ['FLD', 'FL']],
    ['another sender starts a new group', [at('2026-12-01T09:00:00'), at('2026-12-01T09:01:00', { sender_id: 'mia' })], ['FLD', 'FL']],
    ['a new day starts a group and a day line', [at('2026-12-01T23:59:00'), at('2026-12-02T00:01:00')], ['FLD', 'FLD']],
    ['one agent with two models makes two groups',
      [at('2026-12-01T09:00:00', { sender_kind: 'agent', sender_id: 'ada', runtime_id: 'r1' }), at('2026-12-01T09:04:00', { sender_kind: 'agent', sender_id: 'ada', runtime_id: 'r2' })],
      ['FLD', 'FL']],
    ['people are grouped whatever model their message asked for',
      [at('2026-12-01T09:00:00', { runtime_id: 'r1' }), at('2026-12-01T09:01:00', { runtime_id: 'r2' })], ['F-D', '-L']],
  ])('%s', (_name, list, expected) => {
    expect(flags(list)).toEqual(expected);
  });

  const now = new Date(2026, 11, 26, 15, 0);
  it.each([
    [new Date(2026, 11, 26, 8, 0), 'en', 'Today'],
    [new Date(2026, 11, 25, 23, 0), 'en', 'Yesterday'],
    [new Date(2026, 11, 25, 23, 0), 'fr', 'Hier'],
    [new Date(2026, 11, 20, 9, 0), 'en', 'Sunday, December 20'],
    [new Date(2026, 2, 20, 9, 0), 'en', 'Friday, March 20'],
    [new Date(2026, 0, 20, 9, 0), 'en', 'Tuesday, January 20, 2026'],
    [new Date(2025, 11, 20, 9, 0), 'en', 'Saturday, December 20, 2025'],
    [new Date(2026, 11, 20, 9, 0), 'fr', 'Dimanche 20 décembre'],
  ])('%s in %s reads %s', (day, locale, expected) => {
    expect(dayLine(day, now, locale)).toBe(expected);
  });
});

describe('uploads', () => {
  it.each([
    ['audio/mp4', 'm4a'], ['audio/mp4;codecs=opus', 'm4a'], ['audio/aac', 'm4a'], ['audio/ogg;codecs=opus', 'ogg'],
    ['audio/webm;codecs=opus', 'webm'], ['', 'webm'],
  ])('a recording of type %j is stored as .%s', (type, ext) => expect(audioExtension(type)).toBe(ext));

  it.each([
    ['Report.PDF', 'pdf'], ['archive.tar.gz', 'gz'], ['noext', 'bin'], ['weird.p-n_g', 'png'], ['dots.', 'bin'], ['.é', 'bin'],
  ])('a file named %j is stored as .%s', (name, ext) => expect(fileExtension(name)).toBe(ext));

  it.each([['image/png', 'image'], ['audio/mpeg', 'audio'], ['application/pdf', 'file'], ['', 'file']])('a file of type %j is a %s message',
    (type, kind) => expect(fileMessageKind(type)).toBe(kind));

  it('a chosen device is always named, a model only when chosen', () => {
    expect(targetColumns(null)).toEqual({});
    expect(targetColumns({ runner_id: null, runtime_id: null })).toEqual({ runner_id: null });
    expect(targetColumns({ runner_id: 'r', runtime_id: 'm' })).toEqual({ runner_id: 'r', runtime_id: 'm' });
  });
});
