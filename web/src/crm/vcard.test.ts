import { describe, expect, it } from 'vitest';
import { isCrmRefusal } from './refusal';
import { accessOf } from './access';
import { buildVcard, foldLine, vcardFileName, VCARD_FILE_NAME_MAX, type VcardInput } from './vcard';

const person: VcardInput = { name: 'José D\'Arc', isCompany: false, organisation: 'Acme; SA', jobTitle: 'Buyer', phone: '+32 470', email: 'j@acme.test', urls: ['https://l.test/j', null, 'https://l.test/j', ' '], note: 'a\r\nb\nc, d\\e' };

describe('vCards', () => {
  it('a person, every line in order, escaped, with CR LF', () => {
    expect(buildVcard(person)).toBe([
      'BEGIN:VCARD', 'VERSION:3.0', "N:José D'Arc;;;;", "FN:José D'Arc", 'ORG:Acme\\; SA', 'TITLE:Buyer', 'TEL;TYPE=VOICE:+32 470',
      'EMAIL;TYPE=INTERNET:j@acme.test', 'URL:https://l.test/j', 'NOTE:a\\nb\\nc\\, d\\\\e', 'END:VCARD', '',
    ].join('\r\n'));
  });

  it('a company: an N of four ";", its name as ORG, shown as a company, no title', () => {
    const card = buildVcard({ ...person, name: 'Acme SA', isCompany: true, phone: null, email: '', urls: [], note: null })!;
    expect(card.split('\r\n')).toEqual(['BEGIN:VCARD', 'VERSION:3.0', 'N:;;;;', 'FN:Acme SA', 'ORG:Acme SA', 'X-ABShowAs:COMPANY', 'END:VCARD', '']);
  });

  it.each([[''], ['   '], [null]])('no card without a name (%j)', (name) => expect(buildVcard({ ...person, name })).toBeNull());

  it.each([
    ['a'.repeat(75), ['a'.repeat(75)]],
    ['a'.repeat(76), ['a'.repeat(75), 'a']],
    ['a'.repeat(75 + 74 + 1), ['a'.repeat(75), 'a'.repeat(74), 'a']],
    // "é" is two bytes: the 38th would end at byte 76.
    ['é'.repeat(38), ['é'.repeat(37), 'é']],
    ['a' + '😀'.repeat(19), ['a' + '😀'.repeat(18), '😀']],
  ])('a line of %#', (line, pieces) => {
    const folded = foldLine(line);
    expect(folded.split('\r\n ')).toEqual(pieces);
    for (const [i, piece] of folded.split('\r\n').entries()) expect(new TextEncoder().encode(piece).length).toBeLessThanOrEqual(i === 0 ? 75 : 75);
  });

  it.each([
    ["José D'Arc", 'Jose-D-Arc.vcf'],
    ['  Ærø — Ångström  ', 'r-Angstrom.vcf'],
    ['Zoë', 'Zoe.vcf'],
    ['李小龍', 'contact.vcf'],
    ['', 'contact.vcf'],
    [null, 'contact.vcf'],
    ['a'.repeat(200), `${'a'.repeat(76)}.vcf`],
    [`${'a'.repeat(75)} bcd`, `${'a'.repeat(75)}.vcf`],
  ])('file name of %j is %s', (name, file) => {
    expect(vcardFileName(name)).toBe(file);
    expect(file.length).toBeLessThanOrEqual(VCARD_FILE_NAME_MAX);
  });
});

describe('CRM refusals and access', () => {
  it.each([
    ['tamo 403 42501', true],
    ['Tamo 401: session expired', true],
    ['permission denied (42501)', true],
    ['tamo 4031', false],
    ['tamo 500', false],
    ['atamo 403', false],
    ['tamo403', false],
    ['425010', false],
    ['network down', false],
  ])('%j refused: %s', (text, refused) => expect(isCrmRefusal(new Error(text))).toBe(refused));

  it.each([
    [true, 'absent', false, 'device'],
    [false, 'on', false, 'relay'],
    [false, 'on', true, 'relay'],
    [false, 'off', false, 'connect-here'],
    [false, 'pending', false, 'connect-here'],
    [false, 'absent', true, 'connect-here'],
    [false, 'absent', false, 'elsewhere'],
  ] as const)('keys %s, relay %s, shell %s: %s', (keys, relay, shell, access) => expect(accessOf(keys, relay, shell)).toBe(access));
});
