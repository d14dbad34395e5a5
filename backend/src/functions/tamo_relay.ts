// "tamo-relay": the CRM reached through the back end instead of keys on the device. A space's
// relay reads with the sign-in its owner made on the CRM's own page (the owner's rights, never
// an account of the back end's), and only for the space's whole-space people. "start" sends
// the owner to that page (which comes back to "tamo-relay/callback"), "stop" ends the relays
// of the caller's spaces; "read" answers a contact card or a document as the desktop commands
// answer them, "pdf" a document's PDF as base64.
import { createHash, randomBytes } from 'node:crypto';
import type { ServerResponse } from 'node:http';
import { runAs } from '../db.ts';
import { send, sendJson } from '../http.ts';
import { objectBody, refuse, signedIn, uuidRule, type Call } from './answer.ts';
import { seal, unseal } from './seal.ts';
import { freshSession, tamoClient, tamoSessionFromCode, type TamoClient, type TamoSession } from './tamo_client.ts';

type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const first = (v: Json) => (Array.isArray(v) ? (v[0] ?? null) : v);
const sealPurpose = 'tamo-relay';
const digest = (t: string) => createHash('sha256').update(t, 'utf8').digest('hex');

const asService = <T>(call: Call, sql: string, values: unknown[]) =>
  runAs(call.ctx.pool, 'service_role', {}, async (db) => (await db.query(sql, values)).rows as T[]);

// Where the person signs in to the CRM (its own page; Vell never sees the password), with the
// way back to this function and the state that ties the answer to this start.
function signInPage(call: Call, state: string): string {
  const { config } = call.ctx;
  const page = new URL(config.crm_sign_in_url || `${config.crm_url.replace(/\/+$/, '')}/sign-in`);
  page.searchParams.set('redirect_to', `${config.public_url.replace(/\/+$/, '')}/functions/v1/tamo-relay/callback`);
  page.searchParams.set('state', state);
  return page.toString();
}

// The CRM for the caller: the first connected relay of a space they are a whole-space person
// of, its session refreshed (and kept) when it ran out.
async function crmFor(call: Call, account: string): Promise<TamoClient> {
  const relays = await asService<{ family_id: string; sealed_session: string }>(call,
    'select family_id, sealed_session from app.relays_for($1)', [account]);
  const relay = relays[0];
  const held = relay && unseal<TamoSession>(call.ctx.config.secrets.jwt_secret, sealPurpose, relay.sealed_session);
  if (!relay || !held) throw refuse(409, 'the relay is off');
  const session = await freshSession(call.ctx.config, held).catch(() => { throw refuse(503, 'the relay cannot sign in to Tamo: sign in again'); });
  if (session !== held) {
    await asService(call, 'select app.relay_reseal($1, $2)', [relay.family_id, seal(call.ctx.config.secrets.jwt_secret, sealPurpose, session)]);
  }
  return tamoClient(call.ctx.config, session);
}

// The browser comes back here from the CRM's sign-in page: the code becomes the spaces' session.
async function callback(call: Call, res: ServerResponse) {
  const html = (status: number, text: string) => send(res, status,
    `<!doctype html><html lang="en"><meta charset="utf-8"><title>Vell</title><body style="font-family:sans-serif;max-width:32rem;margin:4rem auto"><p>${text}</p></body></html>`,
    { 'Content-Type': 'text/html; charset=utf-8', 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-store' });
  const code = call.url.searchParams.get('code') ?? '';
  const state = call.url.searchParams.get('state') ?? '';
  if (!code || !state) return html(400, 'This address is for coming back from Tamo\'s sign-in page.');
  let session: TamoSession;
  try {
    session = await tamoSessionFromCode(call.ctx.config, code);
  } catch {
    return html(502, 'Tamo did not confirm the sign-in. Try again from Vell\'s settings.');
  }
  const [{ n }] = await asService<{ n: number }>(call, 'select app.relay_connect($1, $2) as n',
    [digest(state), seal(call.ctx.config.secrets.jwt_secret, sealPurpose, session)]);
  if (!n) return html(400, 'This sign-in has expired or was already used. Try again from Vell\'s settings.');
  return html(200, 'Vell can now reach Tamo for your space. You can go back to Vell.');
}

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
  if (call.rest === 'callback' && call.req.method === 'GET') return callback(call, res);
  if (call.rest !== '') throw refuse(404, 'no such function path');
  const account = signedIn(call.caller);
  const body = await objectBody(call.req);
  const action = body.action;
  if (action === 'start') {
    if (!call.ctx.config.crm_url || !call.ctx.config.crm_anon_key) throw refuse(503, 'the relay has no CRM account settings (crm_url, crm_anon_key)');
    const state = randomBytes(24).toString('base64url');
    const [{ n }] = await asService<{ n: number }>(call, 'select app.relay_start($1, $2) as n', [account, digest(state)]);
    if (!n) throw refuse(403, 'only the owner of a space turns its relay on');
    return sendJson(res, 200, { authorize_url: signInPage(call, state) });
  }
  if (action === 'stop') {
    await asService(call, 'select app.relay_stop($1)', [account]);
    return sendJson(res, 200, { status: 'off' });
  }
  if (action !== 'read' && action !== 'pdf') throw refuse(400, 'action must be start, stop, read or pdf');
  const { object, company, id } = body;
  if (typeof company !== 'string' || !uuidRule.test(company) || typeof id !== 'string' || !uuidRule.test(id)) {
    throw refuse(400, 'company and id must be UUIDs');
  }
  const crm = await crmFor(call, account);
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
