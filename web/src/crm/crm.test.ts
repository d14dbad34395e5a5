import { describe, expect, it } from 'vitest';
import { en } from '../texts/en';
import { crmObjectLabel, mentionRef, parseCrmObject } from './crmObject';

const C = '11111111-2222-3333-4444-555555555555';
const X = 'AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE';
const H = 'app.tamo.test';

describe('CRM addresses', () => {
  it.each([
    [`https://${H}/c/${C}/contacts/${X}`, 'contact', 'Contact'],
    [`https://APP.tamo.test//c/${C}/x/segments/${X}?a=1`, 'segment', 'Segment'],
    [`https://${H}/c/${C}/deals/${X}`, 'deal', 'Deal'],
    [`https://${H}/c/${C}/documents/${X}`, 'document', 'Sale'],
    [`https://${H}/c/${C}/purchases/${X}`, 'document', 'Purchase'],
  ])('%s', (address, kind, label) => {
    const object = parseCrmObject(address, H)!;
    expect(object.kind).toBe(kind);
    expect(object.url).toBe(address);
    expect(mentionRef(object).objectId).toBe(X.toLowerCase());
    expect(crmObjectLabel(object, en)).toBe(label);
  });

  it.each([
    `http://${H}/c/${C}/contacts/${X}`,
    `https://other.test/c/${C}/contacts/${X}`,
    `https://${H}/c/acme/contacts/${X}`,
    `https://${H}/c/${C}/contacts/42`,
    `https://${H}/c/${C}/people/${X}`,
    'not an address',
  ])('%s is none', (address) => expect(parseCrmObject(address, H)).toBeNull());
});
