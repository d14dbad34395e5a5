import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The back end's client as the reads see it: the relay's answers by action, and its status.
const calls: { action: string; object?: string }[] = [];
let answers: Record<string, () => Promise<{ data: unknown; error: unknown }>> = {};
let status: unknown = 'connected';
vi.mock('../backend/client', () => ({
  backend: () => ({
    functions: { invoke: (_name: string, { body }: { body: { action: string; object?: string } }) => {
      calls.push(body);
      return (answers[body.action] ?? (() => Promise.resolve({ data: null, error: new Error('no') })))();
    } },
    rpc: () => Promise.resolve({ data: status, error: null }),
  }),
}));

const { resetCrm } = await import('./access');
const { documentSheet, readCrmObject, showsInSheet, CRM_READ_LIMIT_MS } = await import('./reads');
const { parseCrmObject } = await import('./crmObject');

const C = 'c1000000-0000-4000-8000-000000000001';
const invoice = `https://app.tamo.test/c/${C}/sales/c5000000-0000-4000-8000-000000000001`;
const jane = `https://app.tamo.test/c/${C}/contacts/c2000000-0000-4000-8000-000000000001`;
const invoiceAnswer = { document: { doc_type: 'sale_invoice', number: 'INV-1', contact_name: 'Jane' }, has_attachment: true, pdf_url: 'http://127.0.0.1/signed.pdf' };
const ok = (data: unknown) => () => Promise.resolve({ data, error: null });

beforeEach(() => {
  calls.length = 0;
  status = 'connected';
  answers = {};
  resetCrm();
});
afterEach(() => vi.useRealTimers());

describe('CRM reads through the relay', () => {
  it('whether a document shows in a sheet is decided from its read alone; the sheet fetches the PDF', async () => {
    answers = { read: ok(invoiceAnswer), pdf: ok({ pdf: btoa('%PDF-1.4') }) };
    expect(await showsInSheet(invoice)).toBe(true);
    expect(calls.map((c) => c.action)).toEqual(['read']);
    const sheet = (await documentSheet(invoice))!;
    expect(calls.map((c) => c.action)).toEqual(['read', 'pdf']);
    expect(sheet.localPdf).toBe(true);
    expect(sheet.pdfUrl).toMatch(/^blob:/);
    URL.revokeObjectURL(sheet.pdfUrl!);
  });

  it.each([
    ['the relay is off', 'off', { read: ok(invoiceAnswer) }, null],
    ['the PDF fails', 'connected', { read: ok(invoiceAnswer), pdf: () => Promise.resolve({ data: null, error: new Error('502') }) }, null],
    ['the PDF is empty', 'connected', { read: ok(invoiceAnswer), pdf: ok({ pdf: '' }) }, null],
  ])('no local PDF when %s', async (_case, relay, given, pdfUrl) => {
    status = relay;
    answers = given;
    const sheet = await documentSheet(invoice);
    expect(relay === 'off' ? sheet : sheet?.pdfUrl).toBe(pdfUrl);
  });

  it('reads of one address share one request for a minute; a read that answers nothing is asked again', async () => {
    answers = { read: ok({ contact: { name: 'Jane' } }) };
    const object = parseCrmObject(jane)!;
    const [a, b] = await Promise.all([readCrmObject(object, 1_000), readCrmObject(object, 2_000)]);
    expect(a).toBe(b);
    await readCrmObject(object, 60_999);
    expect(calls).toHaveLength(1);
    await readCrmObject(object, 61_000);
    expect(calls).toHaveLength(2);

    resetCrm();
    answers = { read: ok('not an object') };
    expect(await readCrmObject(object)).toBeNull();
    expect(await readCrmObject(object)).toBeNull();
    expect(calls).toHaveLength(4);
  });

  it('a read that does not answer gives up after ten seconds', async () => {
    vi.useFakeTimers();
    answers = { read: () => new Promise(() => undefined) };
    const read = showsInSheet(jane);
    await vi.advanceTimersByTimeAsync(CRM_READ_LIMIT_MS - 1);
    let settled = false;
    void read.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await read).toBe(false);
  });

  it('deals are never read; segments are not read through the relay', async () => {
    expect(await readCrmObject(parseCrmObject(`https://app.tamo.test/c/${C}/deals/c4000000-0000-4000-8000-000000000001`)!)).toBeNull();
    expect(await readCrmObject(parseCrmObject(`https://app.tamo.test/c/${C}/segments/c3000000-0000-4000-8000-000000000001`)!)).toBeNull();
    expect(calls).toEqual([]);
  });
});
