import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { loadConfig } from '../src/config.ts';
import { crmDatabase, freshCrmDatabase } from '../src/crm/database.ts';
import { startCrm } from '../src/crm/server.ts';
import { projectKeys } from '../src/jwt.ts';
import { migrate } from '../src/migrate.ts';
import { startBackend, type Backend } from './harness.ts';

const company = 'c1000000-0000-4000-8000-000000000001';
const jane = 'c2000000-0000-4000-8000-000000000001';
const acme = 'c2000000-0000-4000-8000-000000000002';
const notYours = 'c2000000-0000-4000-8000-000000000003';
const segment = 'c3000000-0000-4000-8000-000000000001';
const invoice = 'c5000000-0000-4000-8000-000000000001';
const quote = 'c5000000-0000-4000-8000-000000000002';
const account = { email: 'crm@vell.test', password: 'a password for tests only' };

const config = { ...loadConfig(), db_name: 'vell_test_crm' };
const anon = projectKeys(config.secrets.jwt_secret).anon;
let crm: Awaited<ReturnType<typeof startCrm>>;
let secureCrm: Awaited<ReturnType<typeof startCrm>>;
let crmUrl: string;
let signInUrl: string;
let cert: Buffer;
let b: Backend;
let owner: SupabaseClient;
let ready: Promise<void> | undefined;
before(() => (ready ??= (async () => {
  // The CRM schema grants to the cluster's shared roles, which the back end's migrations make:
  // on a fresh cluster this file may run before any other has made them.
  await migrate(config);
  await freshCrmDatabase(config, account);
  const pdf = join(config.data_dir, 'storage', crmDatabase(config), 'attachments', 'documents', invoice, 'INV-2026-001.pdf');
  mkdirSync(dirname(pdf), { recursive: true });
  writeFileSync(pdf, '%PDF-1.4 test\n');
  crm = await startCrm(config, crmDatabase(config), 0);
  crmUrl = `http://127.0.0.1:${(crm.server.address() as { port: number }).port}`;
  // The sign-in page over https, with a certificate made for this test as the local run makes it.
  const folder = mkdtempSync(join(tmpdir(), 'vell-crm-tls-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
  cert = readFileSync(join(folder, 'cert.pem'));
  secureCrm = await startCrm(config, crmDatabase(config), 0, { cert, key: readFileSync(join(folder, 'key.pem')) });
  signInUrl = `https://127.0.0.1:${(secureCrm.server.address() as { port: number }).port}/sign-in`;
  b = await startBackend('vell_test_crm', { env: { VELL_CRM_URL: crmUrl, VELL_CRM_ANON_KEY: anon,
    VELL_CRM_SIGN_IN_URL: signInUrl } });
  owner = await b.signIn('owner');
})()));
let done = false;
after(async () => { if (!done) { done = true; await b?.stop(); await crm?.close(); await secureCrm?.close(); } });

// Requests as the program's CRM client makes them.
async function signIn(password = account.password): Promise<{ status: number; token?: string }> {
  const r = await fetch(`${crmUrl}/auth/v1/token?grant_type=password`, { method: 'POST',
    headers: { apikey: anon, 'Content-Type': 'application/json' }, body: JSON.stringify({ email: account.email, password }) });
  return { status: r.status, token: r.ok ? (await r.json()).access_token : undefined };
}
async function rpc(token: string, fn: string, schema: string | null, params: unknown) {
  const r = await fetch(`${crmUrl}/rest/v1/rpc/${fn}`, { method: 'POST', body: JSON.stringify(params),
    headers: { apikey: anon, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', ...(schema ? { 'Content-Profile': schema } : {}) } });
  return { status: r.status, body: await r.json() };
}
async function get(token: string, schema: string, table: string, query: string) {
  const r = await fetch(`${crmUrl}/rest/v1/${table}?${query}`, { headers: { apikey: anon, Authorization: `Bearer ${token}`, 'Accept-Profile': schema } });
  return { status: r.status, body: await r.json() };
}

describe('the CRM stand-in as the program\'s CRM client calls it', () => {
  test('password sign-in, cards, segments, joins, activities, documents and signed PDFs', async () => {
    assert.equal((await signIn('wrong')).status, 400);
    const { token } = await signIn();
    assert.ok(token);
    const card = await rpc(token!, 'card_of', 'crm', { p_company_id: company, p_contact_id: jane });
    assert.equal(card.body.contact.name, 'Jane Doe');
    assert.equal(card.body.organisation.name, 'Acme SA');
    assert.equal(card.body.deals[0].title, 'Office chairs');
    const tree = await rpc(token!, 'segment_tree', 'crm', { p_company_id: company });
    assert.deepEqual(tree.body.map((s: { name: string }) => s.name), ['Newsletter', 'Partners']);
    const query = `select=contact_id&company_id=eq.${company}&segment_id=eq.${segment}&left_at=is.null&limit=500`;
    assert.deepEqual((await get(token!, 'crm', 'segment_members', query)).body, [{ contact_id: acme }]);
    const joined = await rpc(token!, 'join_segment', 'crm', { p_added_by: null, p_company_id: company, p_contact_id: jane, p_note: null, p_segment_id: segment });
    assert.equal(joined.body.contact_id, jane);
    assert.equal((await get(token!, 'crm', 'segment_members', query)).body.length, 2);
    const activity = { p_body: null, p_company_id: company, p_contact_id: jane, p_kind: 'note', p_link: null, p_payload: { a: 1 },
      p_source: 'vell', p_source_ref: 'msg-1', p_subject: 'Shared a deck' };
    const first = await rpc(token!, 'log_activity', 'crm', activity);
    assert.equal((await rpc(token!, 'log_activity', 'crm', activity)).body.id, first.body.id);
    const doc = await get(token!, 'public', 'documents', `select=*&id=eq.${quote}&limit=1`);
    assert.equal(doc.body[0].number, 'Q-2026-007');
    assert.deepEqual((await rpc(token!, 'quote_statuses', null, { p_document_ids: [quote] })).body, [{ document_id: quote, quote_status: 'sent' }]);
    assert.equal((await rpc(token!, 'deal_of_document', 'crm', { p_company_id: company, p_document_id: quote })).body.stage.name, 'Proposal');
    const atts = await get(token!, 'public', 'attachments', `select=file_name,mime_type,storage_path&entity_type=eq.document&entity_id=eq.${invoice}&order=created_at`);
    const path = atts.body[0].storage_path;
    const signed = await fetch(`${crmUrl}/storage/v1/object/sign/attachments/${path}`, { method: 'POST',
      headers: { apikey: anon, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: JSON.stringify({ expiresIn: 600 }) });
    const file = await fetch(`${crmUrl}/storage/v1${(await signed.json()).signedURL}`);
    assert.match(await file.text(), /^%PDF/);
  });

  test('refusals: another company, an unknown column, no key, another schema', async () => {
    const { token } = await signIn();
    assert.equal((await rpc(token!, 'card_of', 'crm', { p_company_id: 'c1000000-0000-4000-8000-000000000002', p_contact_id: notYours })).status, 403);
    assert.deepEqual((await get(token!, 'public', 'contacts', `select=name&id=eq.${notYours}&limit=1`)).body, []);
    assert.equal((await get(token!, 'public', 'contacts', 'select=password&limit=1')).body.code, '42703');
    assert.equal((await get(token!, 'crm_auth', 'users', 'select=*')).status, 406);
    const noKey = await fetch(`${crmUrl}/rest/v1/contacts?select=name`, { headers: { Authorization: `Bearer ${token}` } });
    assert.equal(noKey.status, 401);
    const locked = await rpc(token!, 'join_segment', 'crm', { p_added_by: null, p_company_id: company, p_contact_id: jane, p_note: null,
      p_segment_id: 'c3000000-0000-4000-8000-000000000002' });
    assert.deepEqual([locked.status, locked.body.code], [403, '42501']);
  });
});

describe('the relay through the back end', () => {
  async function relay(who: SupabaseClient, body: unknown) {
    const { data, error } = await who.functions.invoke('tamo-relay', { body: body as Record<string, unknown> });
    if (!error) return { data };
    return { error: (await (error as { context: Response }).context.json()).error as string };
  }
  // The CRM's sign-in page over https, as a browser reaches it.
  const secure = (url: string, form?: Record<string, string>) => new Promise<{ status: number; body: string; location?: string }>((resolve, reject) => {
    const body = form ? new URLSearchParams(form).toString() : undefined;
    const req = httpsRequest(url, { method: form ? 'POST' : 'GET', ca: cert,
      headers: form ? { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': String(Buffer.byteLength(body!)) } : {} }, (r) => {
      let text = '';
      r.on('data', (d) => { text += d; }).on('end', () => resolve({ status: r.statusCode ?? 0, body: text, location: r.headers.location }));
    });
    req.on('error', reject);
    req.end(body);
  });

  test('the owner signs in on the CRM\'s page; the space\'s people read with that sign-in, no one else', async () => {
    const [member, guest, outsider, newcomer] = [await b.signIn('member'), await b.signIn('guest'), await b.signIn('outsider'),
      await b.signIn('newcomer@vell.test')];
    const started = await relay(owner, { action: 'start' });
    const page = new URL(started.data.authorize_url);
    assert.equal(`${page.origin}${page.pathname}`, signInUrl);
    assert.equal((await owner.rpc('tamo_relay_status')).data, 'pending');
    assert.match((await relay(member, { action: 'read', object: 'contact', company, id: jane })).error!, /relay is off/);
    // The page opens it only when it is https; it asks for the CRM password there, not in Vell.
    const form = await secure(page.toString());
    assert.equal(form.status, 200);
    assert.match(form.body, /type="password"/);
    const fields = { redirect_to: page.searchParams.get('redirect_to')!, state: page.searchParams.get('state')! };
    assert.equal((await secure(signInUrl, { ...fields, email: account.email, password: 'wrong' })).status, 401);
    const back = await secure(signInUrl, { ...fields, email: account.email, password: account.password });
    assert.equal(back.status, 303);
    const done = await fetch(back.location!);
    assert.equal(done.status, 200);
    assert.match(await done.text(), /can now reach Tamo/);
    assert.equal((await fetch(back.location!)).status, 400); // the same sign-in, once only

    for (const who of [owner, member]) assert.equal((await who.rpc('tamo_relay_status')).data, 'connected');
    const contact = await relay(member, { action: 'read', object: 'contact', company, id: jane });
    assert.equal(contact.data.contact.name, 'Jane Doe');
    const doc = await relay(owner, { action: 'read', object: 'document', company, id: invoice });
    assert.equal(doc.data.document.contact_name, 'Jane Doe');
    assert.equal(doc.data.has_attachment, true);
    assert.match(doc.data.pdf_url, /\/storage\/v1\/object\/sign\/attachments\//);
    const pdf = await relay(owner, { action: 'pdf', object: 'document', company, id: invoice });
    assert.match(Buffer.from(pdf.data.pdf, 'base64').toString(), /^%PDF/);
    // The owner's own CRM rights: another company stays closed.
    assert.ok((await relay(owner, { action: 'read', object: 'contact', company: 'c1000000-0000-4000-8000-000000000002', id: notYours })).error);

    // A guest of one group, another space's owner and a new account get nothing through it;
    // turning it on is for owners, and an outsider's own start waits for their own sign-in.
    for (const who of [guest, outsider, newcomer]) {
      assert.match((await relay(who, { action: 'read', object: 'contact', company, id: jane })).error!, /relay is off/);
    }
    assert.match((await relay(newcomer, { action: 'start' })).error!, /only the owner/);
    assert.match((await relay(guest, { action: 'start' })).error!, /only the owner/);
    assert.ok((await relay(outsider, { action: 'start' })).data.authorize_url);
    assert.match((await relay(outsider, { action: 'read', object: 'contact', company, id: jane })).error!, /relay is off/);
    // A member cannot turn the space's relay off; the owner can.
    await relay(member, { action: 'stop' });
    assert.equal((await member.rpc('tamo_relay_status')).data, 'connected');
    await relay(owner, { action: 'stop' });
    assert.match((await relay(member, { action: 'read', object: 'contact', company, id: jane })).error!, /relay is off/);
    assert.equal((await owner.rpc('tamo_relay_status')).data, 'off');
  });
});
