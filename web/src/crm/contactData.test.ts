import { describe, expect, it } from 'vitest';
import { en } from '../texts/en';
import { activityGroups, activitySubject, contactCardData, contactChips, contactSheetData, type ContactActivity } from './contactData';
import { initialsOf, relativeDay, shortDate } from './format';
import { segmentCardData } from './segmentData';

const CO = 'c1000000-0000-4000-8000-000000000001';
const URL_ = `https://app.tamo.test/c/${CO}/contacts/c2000000-0000-4000-8000-000000000001`;
const answer = {
  contact: { name: 'Jane Doe', is_company: 'true', email: 'jane@acme.test', phone: '+32470000099', city: 'Namur' },
  organisation: { id: 'C2000000-0000-4000-8000-000000000002', name: 'Acme SA' },
  card: { job_title: 'Buyer', status: 'client', owner: 'Olivia', last_activity_at: '2026-12-20T10:00:00Z', linkedin_url: 'HTTPS://linkedin.test/in/jane' },
  segments: [{ name: 'Newsletter' }, { name: ' ' }, { name: 'acme sa' }],
  deals: [{ id: 4, title: '', stage: 'Proposal', amount: '4200', currency_code: 'EUR', expected_on: '2027-01-31T00:00:00Z' }, { title: 'no id' }],
  activities: [{ id: 1, occurred_at: '2026-12-20T10:00:00Z', subject: '[olivia] Called back', actor: 'Olivia', body: 'Called back' }, { id: 2, subject: 'no time' }],
};

describe('contacts', () => {
  it('card and sheet data from the CRM answer', () => {
    const card = contactCardData(answer, URL_)!;
    expect(card).toMatchObject({ name: 'Jane Doe', isCompany: false, organisation: 'Acme SA', jobTitle: 'Buyer', segments: ['Newsletter', 'acme sa'], linkedin: 'HTTPS://linkedin.test/in/jane' });
    expect(contactChips(card, en)).toEqual(['Client', 'Newsletter']);
    const sheet = contactSheetData(answer, URL_, CO, 'en-US')!;
    expect(sheet.organisationUrl).toBe(`https://app.tamo.test/c/${CO}/contacts/c2000000-0000-4000-8000-000000000002`);
    expect(sheet.deals).toEqual([{ id: '4', title: '—', stage: 'Proposal', amount: '€4,200.00', expectedOn: '2027-01-31' }]);
    expect(sheet.activities).toEqual([{ id: '1', kind: 'note', occurredAt: '2026-12-20T10:00:00Z', subject: 'Called back', body: null, actor: 'Olivia' }]);
  });

  it.each([
    [{ name: 'x' }, null],
    [{ contact: 'x' }, null],
    [null, null],
  ])('%j has no card', (value, none) => expect(contactCardData(value, URL_)).toBe(none));

  it('a LinkedIn address that is not https is dropped; a relation outside the table shows raw', () => {
    const card = contactCardData({ contact: { name: 'A', is_company: true }, card: { linkedin_url: 'javascript:x', status: 'lead' } }, URL_)!;
    expect([card.linkedin, card.isCompany, contactChips(card, en)]).toEqual([null, true, ['lead']]);
  });

  it.each([
    ['[Olivia] Called back', 'OLIVIA', 'Called back'],
    ['[Olivia]   Called back', 'olivia ', 'Called back'],
    ['[Olivia]', 'Olivia', '[Olivia]'],
    ['[Bob] Called back', 'Olivia', '[Bob] Called back'],
    [`[${'x'.repeat(41)}] hi`, 'x'.repeat(41), `[${'x'.repeat(41)}] hi`],
    ['Called back', null, 'Called back'],
  ])('subject %j by %j reads %j', (subject, actor, shown) => expect(activitySubject(subject, actor)).toBe(shown));
});

describe('activity list', () => {
  const now = new Date(2026, 11, 27, 15, 0);
  const at = (d: number, h = 10) => new Date(2026, 11, d, h).toISOString();
  const note = (id: string, occurredAt: string, subject = 'Same', actor = 'Olivia', kind = 'note'): ContactActivity => ({ id, kind, occurredAt, subject, body: null, actor });

  it('three equal notes fold into one with a count of 3; a different actor breaks the run', () => {
    const groups = activityGroups([note('1', at(27, 9)), note('2', at(27, 11)), note('3', at(27, 10)), note('4', at(27, 8), 'Same', 'Bob')], now, en, 'en-US');
    expect(groups).toHaveLength(1);
    expect(groups[0].label).toBe('Today');
    expect(groups[0].activities.map((a) => [a.id, a.count])).toEqual([['2', 3], ['4', 1]]);
  });

  it('today, this week, then one group per month, newest first', () => {
    const groups = activityGroups([note('a', at(27)), note('b', at(21), 'b'), note('c', at(20), 'c'), note('d', new Date(2026, 10, 3).toISOString(), 'd'), note('e', at(2), 'e')], now, en, 'en-US');
    expect(groups.map((g) => [g.label, g.activities.map((a) => a.id).join('')])).toEqual([['Today', 'a'], ['This week', 'b'], ['December 2026', 'ce'], ['November 2026', 'd']]);
  });
});

describe('faces and times', () => {
  it.each([
    ['Jane Doe', 'JD'],
    ['jane van der berg', 'JB'],
    ['  Jane  ', 'J'],
    ['— Jane —', 'J'],
    ['élodie durand', 'ÉD'],
    ['', '?'],
    [null, '?'],
    ['— …', '?'],
  ])('initials of %j are %s', (name, initials) => expect(initialsOf(name)).toBe(initials));

  const now = new Date(2026, 11, 27, 9);
  it.each([
    [new Date(2026, 11, 27, 1), 'today'],
    [new Date(2026, 11, 26, 23), 'yesterday'],
    [new Date(2026, 11, 21), '6 days ago'],
    [new Date(2026, 11, 20), 'last week'],
    [new Date(2026, 11, 3), '3 weeks ago'],
    [new Date(2026, 10, 20), 'last month'],
    [new Date(2025, 11, 28), '12 months ago'],
    [new Date(2024, 11, 27), '2 years ago'],
  ])('%s reads %s', (then, text) => expect(relativeDay(then.toISOString(), now, 'en-US')).toBe(text));

  it('a short date has a year only outside this year', () => {
    expect(shortDate(new Date(2026, 2, 4), now, 'en-US')).toBe('Mar 4');
    expect(shortDate(new Date(2025, 2, 4), now, 'en-US')).toBe('Mar 4, 2025');
  });
});

describe('segments', () => {
  it('members are contact addresses of the UUIDs, each once', () => {
    const id = 'C2000000-0000-4000-8000-000000000001';
    expect(segmentCardData({ name: 'News', members: [id, id.toLowerCase(), null, 42, 'x'] }, 's', CO)).toEqual({ url: 's', name: 'News', members: [URL_] });
    expect(segmentCardData({ name: 'News' }, 's', CO)).toBeNull();
  });
});
