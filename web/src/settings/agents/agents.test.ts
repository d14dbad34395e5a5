import { describe, expect, it } from 'vitest';
import { TextTable } from '../../texts/table';
import { drawnFacePicture, FaceTones, initialsPicture } from '../../faces';
import { handleFromName } from '../../wording';
import { normalizeHandle } from '../settingsRows';
import { activityEntries, turnSeconds, type ActivityEntry } from './activity';
import { activitySubtitle } from './ActivityCard';
import { blankAgent, deleteQuestion, draftProblem, firstSelected, originsOf, sameList, snippetOf, splitList } from './agentRules';
import { redrawn, toneOfPicture } from './faceRules';
import { toolsByOrigin } from './toolsByOrigin';

const t = TextTable.en;

describe('handles', () => {
  it.each([
    ['Zoé', 'zoe', null],
    ['Zoé Martin', 'zoemartin', null],
    ['Ærøskøbing 2', 'rskbing2', null],
    ['!!! ???', '', t.handleEmpty],
    ['', '', t.handleEmpty],
    ['☃', '', t.handleEmpty],
  ])('%j proposes %j', (name, handle, problem) => {
    expect(handleFromName(name)).toBe(handle);
    expect(draftProblem({ handle: handleFromName(name) }, t)).toBe(problem);
  });

  it.each([
    ['a.b', 'ab', null],
    ['Ann-B_2', 'ann-b_2', null],
    ['..', '', t.handleEmpty],
  ])('a typed handle %j is saved as %j', (typed, saved, problem) => {
    expect(normalizeHandle(typed)).toBe(saved);
    expect(draftProblem({ handle: typed }, t)).toBe(problem);
  });
});

describe('lists typed with commas', () => {
  it('keywords drop empty parts', () => expect(splitList('billing, , invoices ')).toEqual(['billing', 'invoices']));
  it('websites lose trailing slashes and empty parts', () => {
    expect(originsOf(' https://a.example/ , https://b.example,, /')).toEqual(['https://a.example', 'https://b.example']);
    expect(sameList(originsOf('https://a.example/'), ['https://a.example'])).toBe(true);
    expect(sameList([], null)).toBe(true);
    expect(sameList(['x'], ['y'])).toBe(false);
  });
});

describe('the website snippet', () => {
  it('is one script element with the address, the key and async, its values escaped', () => {
    const line = snippetOf('http://127.0.0.1:5/', 'k"<x>&');
    const script = new DOMParser().parseFromString(line, 'text/html').querySelector('script')!;
    expect(script.getAttribute('src')).toBe('http://127.0.0.1:5/functions/v1/public-chat/widget.js');
    expect(script.getAttribute('data-key')).toBe('k"<x>&');
    expect(script.hasAttribute('async')).toBe(true);
    expect(new DOMParser().parseFromString(line, 'text/html').querySelectorAll('script')).toHaveLength(1);
  });
});

describe('new agents and the first selection', () => {
  it('gives the owner the first model and an administrator none', () => {
    expect(blankAgent([{ id: 'r1' }, { id: 'r2' }], true).runtime_id).toBe('r1');
    expect(blankAgent([{ id: 'r1' }], false).runtime_id).toBeNull();
    expect(blankAgent([], true)).toMatchObject({ first_name: '', handle: '', keywords: [], picture_url: null, active: true, runtime_id: null });
  });
  it.each([
    [[{ id: 'a', active: false }, { id: 'b', active: true }], 'a', 'a'],
    [[{ id: 'a', active: false }, { id: 'b', active: true }], 'gone', 'b'],
    [[{ id: 'a', active: false }], null, null],
  ])('%j asked %j selects %j', (agents, asked, selected) => expect(firstSelected(agents, asked)).toBe(selected));
});

describe('the delete question', () => {
  const counts = { direct_messages: 12, watches: 2, memories: 3, kept_messages: 5 };
  it.each([
    [{ ...counts, publication_key: 'k' }, 'Delete Ann for good? Goes: the direct thread (12 messages), 2 watches, 3 instructions, the website key. Stays: 5 messages in groups, signed Ann.'],
    [{ ...counts, publication_key: null }, 'Delete Ann for good? Goes: the direct thread (12 messages), 2 watches, 3 instructions. Stays: 5 messages in groups, signed Ann.'],
    [null, 'Delete Ann for good? Goes: the direct thread (… messages), … watches, … instructions. Stays: … messages in groups, signed Ann.'],
  ])('%j', (footprint, text) => expect(deleteQuestion('Ann', footprint, t)).toBe(text));
});

describe('activity', () => {
  const now = Date.parse('2026-12-20T12:00:00Z');
  const entry = (at: string, status: string, proposed: string | null = null) => ({ at, status, proposed }) as ActivityEntry;
  it.each([
    [null, '…'],
    [[], 'Last 7 days: 0 replies · 0 cards · 0 errors'],
    [[entry('2026-12-20T11:00:00Z', 'done'), entry('2026-12-19T00:00:00Z', 'done', 'Watch'), entry('2026-12-18T00:00:00Z', 'error')], 'Last 7 days: 2 replies · 1 cards · 1 errors'],
    [[entry('2026-12-13T11:59:59Z', 'done'), entry('', 'done'), entry('2026-12-13T12:00:00Z', 'skipped')], 'Last 7 days: 0 replies · 0 cards · 0 errors'],
  ])('%j reads %j', (entries, text) => expect(activitySubtitle(entries, t, now)).toBe(text));

  it.each([
    ['2026-12-20T10:00:00Z', '2026-12-20T10:00:42.900Z', 42],
    ['2026-12-20T10:00:00Z', '2026-12-20T09:59:59Z', null],
    [null, '2026-12-20T10:00:00Z', null],
    ['nonsense', '2026-12-20T10:00:00Z', null],
  ])('a turn from %j to %j took %j s', (start, end, seconds) => expect(turnSeconds(start, end)).toBe(seconds));

  it('reads the asked text, the reply card and the grants used without repeats', () => {
    const [reply, confirm] = activityEntries(
      [
        { id: 'j1', agent_id: 'a', message_id: 'm1', conversation_id: 'c', status: 'done', reply_message_id: 'm2', created_at: '2026-12-20T10:00:00Z' },
        { id: 'j2', agent_id: 'a', message_id: 'm3', conversation_id: 'c', status: 'done', kind: 'confirm', started_at: '2026-12-20T11:00:00Z' },
      ],
      [
        { id: 'm1', kind: 'audio', body: null, transcript: '  call   me ' },
        { id: 'm2', kind: 'card', body: null, card: { title: 'A watch' } },
        { id: 'm3', kind: 'card', body: 'x', card: { title: 'Send the quote' } },
      ],
      [
        { job_id: 'j1', target: 't1', agent_grants: { kind: 'tag', mode: 'read' } },
        { job_id: 'j1', target: 't1', agent_grants: { kind: 'tag', mode: 'read' } },
        { job_id: 'j1', target: 'notion', agent_grants: null },
      ],
    );
    expect(reply).toMatchObject({ kind: 'reply', asked: 'call me', answered: null, proposed: 'A watch', access: [{ kind: 'tag', target: 't1', mode: 'read' }, { kind: '', target: 'notion', mode: null }] });
    expect(confirm).toMatchObject({ kind: 'confirm', at: '2026-12-20T11:00:00Z', asked: 'Send the quote', seconds: null });
  });
});

describe('generated faces', () => {
  it('keep their kind when the tone changes; a photo stays', () => {
    const drawn3 = drawnFacePicture(3, 'primary');
    expect(toneOfPicture(drawn3)).toBe('primary');
    expect(redrawn(drawn3, 'ZM', 'warning', 'ZM')).toBe(drawnFacePicture(3, 'warning'));
    expect(redrawn(initialsPicture('ZM', 'primary'), 'ZM', 'error', 'ZO')).toBe(initialsPicture('ZO', 'error'));
    expect(redrawn('https://x.example/me.png', 'ZM', 'error', 'ZM')).toBe('https://x.example/me.png');
    expect(toneOfPicture('https://x.example/me.png')).toBeNull();
    expect(Object.keys(FaceTones)).toContain(toneOfPicture(initialsPicture('A', 'success')));
  });
});

describe('tools by origin', () => {
  it('groups in a fixed order and leaves empty groups out', () => {
    const tools = [
      { name: 'notion', origin: 'connector', grant_id: null, blocked: false },
      { name: 'web', origin: 'engine', grant_id: null, blocked: true },
    ];
    expect(toolsByOrigin(tools, t).map((group) => [group.title, group.tools.map((tool) => tool.name)])).toEqual([
      ['From its model', ['web']],
      ['Connectors', ['notion']],
    ]);
  });
});
