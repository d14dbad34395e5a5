// A CRM document (sale or purchase) as its card and sheet show it, from the device's
// `tamo_document` answer or the relay's record of the same form.
import type { Texts } from '../texts';
import { fill } from '../texts';
import { calendarDate, moneyText, numberOf, textOf } from './format';

type Json = Record<string, unknown>;
const isRecord = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);

export interface FlatDocument {
  party: unknown; number: unknown; date: unknown; total_ttc: unknown; vat: unknown; currency: unknown; status: unknown;
  doc_type: unknown; sent_at: unknown; due_date: unknown; accepted_at: unknown; declined_at: unknown; quote_status: unknown;
  deal: unknown; has_attachment: boolean; pdf_url: unknown;
}

/** The state, or for a posted document what its payment says. */
function statusOf(state: unknown, payment: unknown): string | null {
  const status = textOf(state);
  if (status !== 'posted') return status;
  return payment === 'paid' ? 'paid' : payment === 'partially_paid' ? 'partial' : 'posted';
}

/** The answer laid flat; an answer without a document object is taken as already flat. */
export function flatDocument(answer: unknown): FlatDocument | null {
  if (!isRecord(answer)) return null;
  if (!isRecord(answer.document)) return { ...(answer as unknown as FlatDocument), has_attachment: answer.has_attachment === true };
  const d = answer.document;
  return {
    party: d.contact_name, number: d.number, date: d.document_date, total_ttc: d.amount_total, vat: d.amount_tax,
    currency: d.currency_code, status: statusOf(d.state, d.payment_state), doc_type: d.doc_type, sent_at: d.sent_at,
    due_date: d.due_date, accepted_at: d.accepted_at, declined_at: d.declined_at, quote_status: d.quote_status,
    deal: answer.deal, has_attachment: answer.has_attachment === true, pdf_url: answer.pdf_url,
  };
}

export interface DocumentQuote { status: string; on: string | null; validUntil: string | null }
export interface DocumentDeal { id: string; title: string; stage: string | null; amount: string | null }

export interface DocumentCardData {
  url: string;
  kind: 'sale' | 'purchase';
  docType: string | null;
  party: string | null;
  number: string | null;
  date: string | null;
  totalTtc: string | null;
  vat: string | null;
  status: string | null;
  quote: DocumentQuote | null;
  deal: DocumentDeal | null;
  hasAttachment: boolean;
}

export interface DocumentSheetData extends DocumentCardData {
  pdfUrl: string | null;
  /** The PDF is a local object address made here, released by the sheet. */
  localPdf?: boolean;
}

function quoteOf(flat: FlatDocument): DocumentQuote | null {
  const status = textOf(flat.quote_status);
  if (!status) return null;
  const on = status === 'accepted' ? calendarDate(flat.accepted_at) : status === 'declined' ? calendarDate(flat.declined_at) : null;
  return { status, on, validUntil: status === 'sent' ? calendarDate(flat.due_date) : null };
}

function dealOf(deal: unknown): DocumentDeal | null {
  if (!isRecord(deal)) return null;
  const title = textOf(deal.title);
  if (!title) return null;
  const stage = isRecord(deal.stage) ? textOf(deal.stage.name) : textOf(deal.stage);
  return { id: String(deal.id ?? ''), title, stage, amount: moneyText(deal.amount, deal.currency_code) };
}

const numberText = (value: unknown) => textOf(value) ?? (numberOf(value) !== null ? String(value) : null);

export function documentCardData(answer: unknown, url: string, kind: 'sale' | 'purchase', locale?: string): DocumentCardData | null {
  const flat = flatDocument(answer);
  if (!flat) return null;
  const date = textOf(flat.date);
  return {
    url, kind,
    docType: textOf(flat.doc_type),
    party: textOf(flat.party),
    number: numberText(flat.number),
    date: date ? date.slice(0, 10) : null,
    totalTtc: moneyText(flat.total_ttc, flat.currency, locale),
    vat: moneyText(flat.vat, flat.currency, locale),
    status: textOf(flat.status),
    quote: quoteOf(flat),
    deal: dealOf(flat.deal),
    hasAttachment: flat.has_attachment,
  };
}

/**
 * The PDF the sheet may frame: an https address, or a local object address the page made
 * itself. Any other scheme (a script or data address in the CRM's answer) is dropped.
 */
export function framablePdf(value: unknown): string | null {
  const text = textOf(value);
  return text && /^https:\/\/\S+$/i.test(text) ? text : null;
}

export function documentSheetData(answer: unknown, url: string, kind: 'sale' | 'purchase', locale?: string): DocumentSheetData | null {
  const card = documentCardData(answer, url, kind, locale);
  return card ? { ...card, pdfUrl: framablePdf(flatDocument(answer)!.pdf_url) } : null;
}

/** Invoices and credit notes of a sale have a PDF the relay can fetch. */
export const relayHasPdf = (data: DocumentCardData) => data.kind === 'sale' && (data.docType === 'sale_invoice' || data.docType === 'sale_credit_note');

/** "Quote", "Purchase order", else "Sale" or "Purchase". */
export function documentKindLabel(data: Pick<DocumentCardData, 'kind' | 'docType'>, texts: Texts): string {
  const docTypes = texts.tamoDocType as Record<string, string>;
  return (data.docType && Object.hasOwn(docTypes, data.docType) ? docTypes[data.docType] : null) ?? texts.tamoKind[data.kind];
}

const label = (table: Record<string, string>, key: string) => (Object.hasOwn(table, key) ? table[key] : key);

/** Date, total, VAT, the quote's or the payment's state, and the deal; empty ones dropped. */
export function documentChips(data: DocumentCardData, texts: Texts): string[] {
  const chips: (string | null)[] = [data.date, data.totalTtc, data.vat ? `${texts.tamoVat} ${data.vat}` : null];
  if (data.quote) {
    const on = texts.tamoQuoteOn as Record<string, string>;
    chips.push(data.quote.on && Object.hasOwn(on, data.quote.status) ? fill(on[data.quote.status], { date: data.quote.on }) : label(texts.tamoQuoteStatus, data.quote.status));
    if (data.quote.validUntil) chips.push(fill(texts.tamoValidUntil, { date: data.quote.validUntil }));
  } else if (data.status) {
    chips.push(label(texts.tamoStatus, data.status));
  }
  if (data.deal) chips.push(data.deal.stage ? fill(texts.tamoDealAt, { title: data.deal.title, stage: data.deal.stage }) : fill(texts.tamoDeal, { title: data.deal.title }));
  return chips.filter((c): c is string => !!c);
}
