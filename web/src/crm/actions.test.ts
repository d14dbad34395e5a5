import { beforeEach, describe, expect, it, vi } from 'vitest';

// The shell as the actions see it: which program the page runs in, and what each command does.
const place = { shell: true, desktop: true };
const invoked: [string, Record<string, unknown>][] = [];
let command: (name: string) => Promise<unknown> = () => Promise.resolve(null);
vi.mock('../bridge/platform', () => ({ inShell: () => place.shell, isDesktop: () => place.desktop }));
vi.mock('../bridge/commands', () => ({
  invokeCommand: (name: string, args: Record<string, unknown> = {}) => {
    invoked.push([name, args]);
    return command(name);
  },
  setProviderKey: (name: string, value: string) => {
    invoked.push(['runner_set_key', { name, value }]);
    return command('runner_set_key');
  },
}));
vi.mock('../backend/client', () => ({ backend: () => ({ rpc: () => Promise.resolve({ data: 'off', error: null }), functions: { invoke: () => Promise.resolve({ data: null, error: null }) } }) }));

const { joinSegment, saveCrmKeys, shareArtifact, shareArguments, KeysNeedDesktop } = await import('./actions');

const C = 'c1000000-0000-4000-8000-000000000001';
const contact = `https://app.tamo.test/c/${C}/contacts/c2000000-0000-4000-8000-000000000001`;
const segment = `https://app.tamo.test/c/${C}/segments/c3000000-0000-4000-8000-000000000001`;
const otherCompany = `https://app.tamo.test/c/c1000000-0000-4000-8000-000000000002/contacts/c2000000-0000-4000-8000-000000000003`;
const share = { messageId: 'AAAAAAAA-0000-4000-8000-000000000001', title: '  Office chairs  ', caption: ' Twelve. ', url: 'https://example.test/deck', media: 'deck', maker: 'ada', note: '' };

beforeEach(() => {
  invoked.length = 0;
  place.shell = true;
  place.desktop = true;
  command = () => Promise.resolve(null);
});

describe('CRM keys', () => {
  const keys = { url: ' https://crm.test ', anonKey: 'anon ', email: ' me@crm.test', password: ' pw ' };

  it('the desktop program keeps the four keys, trimmed, in this order', async () => {
    await saveCrmKeys(keys, 'needs the desktop');
    expect(invoked).toEqual([
      ['runner_set_key', { name: 'tamo_url', value: 'https://crm.test' }], ['runner_set_key', { name: 'tamo_anon_key', value: 'anon' }],
      ['runner_set_key', { name: 'tamo_email', value: 'me@crm.test' }], ['runner_set_key', { name: 'tamo_password', value: 'pw' }],
    ]);
  });

  it.each([
    ['a browser', false, () => Promise.resolve(null), []],
    ['a shell that cannot keep them', true, () => Promise.reject(new Error('unknown command tamo_save_keys')), ['tamo_save_keys']],
  ])('%s says plainly that the keys need the desktop program', async (_where, shell, answer, asked) => {
    place.desktop = false;
    place.shell = shell;
    command = answer;
    const saved = saveCrmKeys(keys, 'needs the desktop');
    await expect(saved).rejects.toBeInstanceOf(KeysNeedDesktop);
    await expect(saved).rejects.toThrow('needs the desktop');
    expect(invoked.map(([name]) => name)).toEqual(asked);
  });

  it('a failing key store on the desktop is reported as it failed', async () => {
    command = () => Promise.reject(new Error('disk full'));
    await expect(saveCrmKeys(keys, 'x')).rejects.toThrow('disk full');
  });
});

describe('CRM actions', () => {
  it.each([
    ['tamo 403 42501', 'refused'],
    ['permission denied 42501', 'refused'],
    ['tamo 500', 'failed'],
    ['forbidden', 'failed'],
  ])('a join failing with %j is %s', async (text, answer) => {
    command = () => Promise.reject(new Error(text));
    expect(await joinSegment(segment, contact)).toBe(answer);
  });

  it.each([
    ['a contact for the segment', segment, contact, true],
    ['two contacts', contact, contact, false],
    ['a contact of another company', segment, otherCompany, false],
    ['outside a shell', segment, contact, false],
  ])('a join of %s', async (what, first, second, runs) => {
    place.shell = what !== 'outside a shell';
    const answer = await joinSegment(first, second);
    expect([answer, invoked.length]).toEqual(runs ? ['done', 1] : ['failed', 0]);
  });

  it('a share becomes a timeline activity keyed by its message and contact', () => {
    expect(shareArguments(contact, share)).toEqual({
      company: C, contact: 'c2000000-0000-4000-8000-000000000001', subject: 'Office chairs', body: 'Twelve.', link: 'https://example.test/deck',
      sourceRef: 'artifact:aaaaaaaa-0000-4000-8000-000000000001:c2000000-0000-4000-8000-000000000001',
      payload: { kind: 'artifact', media: 'deck', made_by: 'ada' },
    });
    expect(shareArguments(contact, { ...share, url: 'http://example.test', caption: 'a', note: 'b', maker: null })).toMatchObject({ link: null, body: 'a\n\nb', payload: { kind: 'artifact', media: 'deck' } });
    expect(shareArguments(contact, { ...share, url: `https://x.test/${'a'.repeat(2000)}`, caption: 'c'.repeat(5000) })).toMatchObject({ link: null, body: 'c'.repeat(4000) });
  });

  it.each([
    ['a blank title', contact, { ...share, title: '   ' }],
    ['a message id that is no UUID', contact, { ...share, messageId: 'm1' }],
    ['a segment address', segment, share],
  ])('no share with %s', async (_what, address, given) => {
    expect(await shareArtifact(address, given)).toBe('failed');
    expect(invoked).toEqual([]);
  });

  it('a share the CRM refuses says so; outside a shell none is made', async () => {
    command = () => Promise.reject(new Error('tamo 401'));
    expect(await shareArtifact(contact, share)).toBe('refused');
    place.shell = false;
    expect(await shareArtifact(contact, share)).toBe('failed');
    expect(invoked).toHaveLength(1);
  });
});
