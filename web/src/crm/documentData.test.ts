import { describe, expect, it } from 'vitest';
import { en } from '../texts/en';
import { documentCardData, documentChips, documentKindLabel, documentSheetData, flatDocument } from './documentData';
import { calendarDate, moneyText } from './format';

const URL_ = 'https://app.tamo.test/c/x/sales/y';
const doc = (document: Record<string, unknown>, rest: Record<string, unknown> = {}) => ({ document: { contact_name: 'Acme', number: 'INV-1', document_date: '2026-12-01T00:00:00Z', amount_total: 1210, amount_tax: '210', currency_code: 'EUR', ...document }, ...rest });

describe('money', () => {
  it.each([
    [1210, 'EUR', '€1,210.00'],
    ['1210.5', 'eur', '€1,210.50'],
    [12, 'USDT', '12.00 USDT'],
    [12, null, '12.00'],
    [12, 'X1Z', '12.00 X1Z'],
    ['twelve', 'EUR', null],
    [Number.NaN, 'EUR', null],
    [null, 'EUR', null],
    ['', 'EUR', null],
  ])('%j %j → %j', (amount, currency, text) => expect(moneyText(amount, currency, 'en-US')).toBe(text));
});

describe('calendar dates', () => {
  it.each([
    ['2026-12-31', '2026-12-31'],
    ['2026-12-31T10:00:00', '2026-12-31'],
    ['not a date', null],
    ['', null],
    [42, null],
  ])('%j → %j', (value, day) => expect(calendarDate(value)).toBe(day));
});

describe('documents', () => {
  it.each([
    ['posted', 'paid', 'paid', 'Paid'],
    ['posted', 'partially_paid', 'partial', 'Partly paid'],
    ['posted', 'not_paid', 'posted', 'Posted'],
    [' draft ', null, 'draft', 'Draft'],
    ['weird', null, 'weird', 'weird'],
  ])('state %j with payment %j is %s (%s)', (state, payment, status, chip) => {
    const data = documentCardData(doc({ state, payment_state: payment }), URL_, 'sale', 'en-US')!;
    expect(data.status).toBe(status);
    expect(documentChips(data, en)).toEqual(['2026-12-01', '€1,210.00', 'VAT €210.00', chip]);
  });

  it.each([
    ['accepted', { accepted_at: '2026-12-12' }, ['Accepted on 2026-12-12']],
    ['declined', { declined_at: '2026-12-13T09:00:00' }, ['Declined on 2026-12-13']],
    ['accepted', {}, ['Accepted']],
    ['sent', { due_date: '2027-01-10' }, ['Sent', 'Valid until 2027-01-10']],
    ['expired', { due_date: '2027-01-10' }, ['Expired']],
    ['odd', {}, ['odd']],
  ])('a quote %s shows %j', (quote_status, dates, chips) => {
    const data = documentCardData(doc({ doc_type: 'sale_quote', state: 'posted', quote_status, ...dates }), URL_, 'sale', 'en-US')!;
    expect(documentChips(data, en).slice(3)).toEqual(chips);
  });

  it('a deal with a title, its stage and amount; without a title no deal', () => {
    const withDeal = documentCardData(doc({}, { deal: { id: 7, title: 'Chairs', stage: { name: 'Proposal' }, amount: 4200, currency_code: 'EUR' } }), URL_, 'sale', 'en-US')!;
    expect(withDeal.deal).toEqual({ id: '7', title: 'Chairs', stage: 'Proposal', amount: '€4,200.00' });
    expect(documentChips(withDeal, en).at(-1)).toBe('Deal Chairs · Proposal');
    expect(documentCardData(doc({}, { deal: { title: '  ' } }), URL_, 'sale')!.deal).toBeNull();
    expect(documentChips(documentCardData(doc({}, { deal: { id: 1, title: 'Desk' } }), URL_, 'sale')!, en).at(-1)).toBe('Deal Desk');
  });

  it('a flat record is read as it is; an attachment counts only when exactly true', () => {
    expect(flatDocument({ party: 'P', has_attachment: 'yes' })).toEqual({ party: 'P', has_attachment: false });
    expect(documentCardData({ party: ' P ', number: 12, has_attachment: true }, URL_, 'purchase')).toMatchObject({ party: 'P', number: '12', hasAttachment: true, kind: 'purchase' });
    expect(documentCardData('nope', URL_, 'sale')).toBeNull();
  });

  it.each([
    ['https://crm.test/doc.pdf', 'https://crm.test/doc.pdf'],
    ['  https://crm.test/doc.pdf  ', 'https://crm.test/doc.pdf'],
    ['http://crm.test/doc.pdf', null],
    ['javascript:alert(1)', null],
    ['data:application/pdf;base64,AAAA', null],
    ['', null],
  ])('the sheet frames %j as %j', (pdf_url, pdfUrl) => expect(documentSheetData(doc({}, { pdf_url }), URL_, 'sale')!.pdfUrl).toBe(pdfUrl));

  it.each([
    ['sale_quote', 'sale', 'Quote'],
    ['purchase_order', 'purchase', 'Purchase order'],
    ['sale_invoice', 'sale', 'Sale'],
    [null, 'purchase', 'Purchase'],
    ['constructor', 'sale', 'Sale'],
  ])('kind label of %s %s is %s', (docType, kind, label) => expect(documentKindLabel({ docType, kind: kind as 'sale' }, en)).toBe(label));
});
