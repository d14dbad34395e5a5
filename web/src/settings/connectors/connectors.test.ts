import { describe, expect, it } from 'vitest';
import { en } from '../../texts/en';
import { checkKeys, connectorCatalogue, grantedTo, keyLabel, pageHostFailure, relayStateOf, setUpHere } from './catalogue';

const of = (id: string) => connectorCatalogue.find((entry) => entry.id === id)!;

describe('the connector catalogue', () => {
  it('lists the connectors in order with their names, hints and first keys', () => {
    expect(connectorCatalogue.map((entry) => [entry.id, en.connectors[entry.id], Boolean(en.connectorHints[entry.id]), entry.keys[0]?.name ?? null, entry.family])).toEqual([
      ['tavily', 'Web search (Tavily)', true, 'tavily', false],
      ['notion', 'Notion', true, 'notion', true],
      ['tamo', 'Tamo', true, 'tamo_url', false],
      ['browser', 'Browser — read', true, null, false],
      ['browser_act', 'Browser — act', true, null, false],
      ['window', 'Windows of Vell — read', true, null, false],
    ]);
    expect(of('tamo').keys.map((key) => [keyLabel(en, key.name), key.secret])).toEqual([
      ['Project URL', false], ['Anon key', true], ['E-mail of the member', false], ['Password of the member', true],
    ]);
    expect(keyLabel(en, 'tavily')).toBe('API key');
  });

  it.each([
    ['tavily', ['tavily'], false, true],
    ['tavily', ['notion'], false, false],
    ['tamo', ['tamo_url', 'tamo_anon_key', 'tamo_email', 'tamo_password'], false, false],
    ['tamo', [], true, true],
    ['browser', ['browser'], true, false],
  ])('%s with keys %j here (CRM here %s) is set up here: %s', (id, keys, crm, here) => {
    expect(setUpHere(of(id), keys, crm)).toBe(here);
  });

  it('refuses a CRM with a key left blank, naming that key; trims the others', () => {
    expect(checkKeys(of('tamo'), { tamo_url: 'https://crm.test', tamo_anon_key: 'k', tamo_email: ' ', tamo_password: 'p' }, en)).toEqual({ missing: 'E-mail of the member' });
    expect(checkKeys(of('tamo'), { tamo_url: 'https://crm.test', tamo_anon_key: 'k', tamo_password: 'p' }, en)).toEqual({ missing: 'E-mail of the member' });
    expect(checkKeys(of('tavily'), { tavily: ' tv-1 ' }, en)).toEqual({ values: { tavily: 'tv-1' } });
  });

  it('names the agents holding a connector grant on it', () => {
    const agents = [{ id: 'a', first_name: 'Ada' }, { id: 'b', first_name: 'Bruno' }];
    const grants = [
      { agent_id: 'a', kind: 'connector', target: 'notion' },
      { agent_id: 'b', kind: 'tag', target: 'notion' },
      { agent_id: 'b', kind: 'connector', target: 'tavily' },
    ];
    expect(grantedTo('notion', grants, agents)).toEqual(['Ada']);
    expect(grantedTo('tamo', grants, agents)).toEqual([]);
  });

  it.each([
    ['connected', 'on'], ['pending', 'pending'], ['off', 'off'], [null, 'absent'], ['other', 'absent'],
  ])('the relay answer %j reads as %s', (answer, state) => {
    expect(relayStateOf(answer)).toBe(state);
  });

  it.each([
    ['not a site at all is not a site', en.pageHostInvalid],
    ['Permission denied (os error 13)', 'Permission denied (os error 13)'],
  ])('a page-host failure %j shows %j', (message, shown) => {
    expect(pageHostFailure(message, en)).toBe(shown);
  });
});
