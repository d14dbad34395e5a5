import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { en } from '../texts/en';
import { documentSheetData, type DocumentSheetData } from './documentData';

let answer: (data: DocumentSheetData | null) => void;
vi.mock('./reads', () => ({
  documentSheet: () => new Promise((resolve) => (answer = resolve)),
  contactSheet: () => new Promise(() => {}),
  showsInSheet: () => Promise.resolve(true),
}));
const { DocumentSheet } = await import('./CrmSheets');

const address = 'https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/sales/d1000000-0000-4000-8000-000000000001';
const sheetData = (pdfUrl: string, localPdf: boolean): DocumentSheetData => ({
  ...documentSheetData({ document: { doc_type: 'sale_invoice', number: 'INV-1', contact_name: 'Jane' } }, address, 'sale')!, pdfUrl, localPdf,
});

let released: string[];
beforeEach(() => {
  released = [];
  URL.revokeObjectURL = (url: string) => void released.push(url);
  vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new Error('offline'))));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('a document sheet and its local PDF', () => {
  it.each([
    ['answered, then closed', true, 'blob:http://localhost:3000/pdf', true, ['blob:http://localhost:3000/pdf']],
    ['closed before the answer', false, 'blob:http://localhost:3000/late', true, ['blob:http://localhost:3000/late']],
    ['an address of the CRM, not local', true, 'https://crm.test/invoice.pdf', false, []],
  ])('%s', async (_, answerFirst, pdfUrl, local, expected) => {
    const sheet = render(<DocumentSheet address={address} mentions={null} close={() => {}} texts={en} />);
    if (answerFirst) {
      await act(async () => answer(sheetData(pdfUrl, local)));
      expect(released).toEqual([]);
      sheet.unmount();
    } else {
      sheet.unmount();
      await act(async () => answer(sheetData(pdfUrl, local)));
    }
    expect(released).toEqual(expected);
  });
});
