// "tamo-relay": the CRM reached through the back end instead of keys on the device. "start"
// switches the caller's relay on, "stop" off; "read" answers a contact card or a document as
// the desktop commands answer them, "pdf" a document's PDF as base64.
import type { ServerResponse } from 'node:http';
import { runAs } from '../db.ts';
import { sendJson } from '../http.ts';
import { objectBody, refuse, signedIn, uuidRule, type Call } from './answer.ts';
import { tamoSignIn, type TamoClient } from './tamo_client.ts';

type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const first = (v: Json) => (Array.isArray(v) ? (v[0] ?? null) : v);

// The relay's state per person, kept where no user can write it.
async function setRelay(call: Call, account: string, on: boolean): Promise<void> {
  await runAs(call.ctx.pool, 'service_role', {}, (db) => db.query('select app.set_relay($1, $2)', [account, on]));
}

async function relayStatus(call: Call, account: string): Promise<string> {
  return runAs(call.ctx.pool, 'service_role', {}, async (db) =>
    (await db.query<{ s: string }>('select app.relay_status_of($1) as s', [account])).rows[0].s);
}

// Where the person signs in to the CRM (its own page; Vell never sees the password).
const signInPage = (config: Call['ctx']['config']) =>
  config.crm_sign_in_url || `${config.crm_url.replace(/\/+$/, '')}/sign-in`;

function pdfOf(rows: Json): Json {
  if (!Array.isArray(rows) || rows.length === 0) return null;
  return rows.find((a) => a?.mime_type === 'application/pdf'
    || (typeof a?.file_name === 'string' && a.file_name.toLowerCase().length > 3 && a.file_name.toLowerCase().endsWith('.pdf'))) ?? rows[0];
}

// A part of the document's answer that may be missing: its failure leaves it out and says in
// the log what failed, so a broken CRM read never passes for "no contact" or "no PDF".
function optional<T>(what: string, id: string, work: Promise<T>): Promise<T | null> {
  return work.catch((err) => {
    console.error(`tamo relay: ${what} of document ${id}:`, (err as Error).message);
    return null;
  });
}

export async function readDocument(crm: TamoClient, id: string) {
  const rows = await crm.get('public', 'documents', `select=*&id=eq.${id}&limit=1`);
  if (!Array.isArray(rows) || rows.length === 0) throw refuse(404, 'document not readable');
  const document = rows[0];
  if (typeof document?.contact_id === 'string' && uuidRule.test(document.contact_id)) {
    const c = await optional('contact', id, crm.get('public', 'contacts', `select=name&id=eq.${document.contact_id}&limit=1`));
    if (Array.isArray(c) && c[0] && 'name' in c[0]) document.contact_name = c[0].name;
  }
  if (document.doc_type === 'purchase_order' || document.doc_type === 'sale_quote') {
    const q = await optional('quote status', id, crm.rpc('quote_statuses', null, { p_document_ids: [id] }));
    if (Array.isArray(q) && typeof q[0]?.quote_status === 'string') document.quote_status = q[0].quote_status;
  }
  let deal = null;
  if (typeof document.company_id === 'string' && uuidRule.test(document.company_id)) {
    const d = await optional('deal', id, crm.rpc('deal_of_document', 'crm', { p_company_id: document.company_id, p_document_id: id }));
    if (d && typeof d === 'object' && !Array.isArray(d)) deal = d;
  }
  const atts = await optional('attachments', id, crm.get('public', 'attachments',
    `select=file_name,mime_type,storage_path&entity_type=eq.document&entity_id=eq.${id}&order=created_at`));
  const chosen = pdfOf(atts);
  const pdfUrl = typeof chosen?.storage_path === 'string' ? await optional('PDF link', id, crm.sign(chosen.storage_path, 600)) : null;
  return { deal, document, has_attachment: chosen !== null, pdf_url: pdfUrl };
}

export async function tamoRelay(call: Call, res: ServerResponse) {
  const account = signedIn(call.caller);
  const body = await objectBody(call.req);
  const action = body.action;
  if (action === 'start') {
    await tamoSignIn(call.ctx.config).catch((err) => { throw refuse(503, (err as Error).message); });
    await setRelay(call, account, true);
    return sendJson(res, 200, { authorize_url: signInPage(call.ctx.config) });
  }
  if (action === 'stop') {
    await setRelay(call, account, false);
    return sendJson(res, 200, { status: 'off' });
  }
  if (action !== 'read' && action !== 'pdf') throw refuse(400, 'action must be start, stop, read or pdf');
  if ((await relayStatus(call, account)) !== 'connected') throw refuse(409, 'the relay is off');
  const { object, company, id } = body;
  if (typeof company !== 'string' || !uuidRule.test(company) || typeof id !== 'string' || !uuidRule.test(id)) {
    throw refuse(400, 'company and id must be UUIDs');
  }
  const crm = await tamoSignIn(call.ctx.config).catch((err) => { throw refuse(503, (err as Error).message); });
  try {
    if (action === 'read' && object === 'contact') {
      return sendJson(res, 200, first(await crm.rpc('card_of', 'crm', { p_company_id: company, p_contact_id: id })));
    }
    if (action === 'read' && object === 'document') return sendJson(res, 200, await readDocument(crm, id));
    if (action === 'pdf' && object === 'document') {
      const doc = await readDocument(crm, id);
      if (!doc.pdf_url) throw refuse(404, 'the document has no PDF');
      return sendJson(res, 200, { pdf: (await crm.download(doc.pdf_url)).toString('base64') });
    }
  } catch (err) {
    if (err instanceof Error && 'status' in err) throw err;
    throw refuse(502, (err as Error).message);
  }
  throw refuse(400, 'object must be contact or document');
}
