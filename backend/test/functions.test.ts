import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:http';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

// A stand-in for the Notion API: one page in a database that relates pages to each other.
const pageId = 'a'.repeat(32);
const dbId = 'b'.repeat(32);
let notion: Server;
const notionSeen: string[] = [];
function startNotion(): Promise<number> {
  notion = createServer((req, res) => {
    notionSeen.push(`${req.method} ${req.url} ${req.headers['notion-version']} ${req.headers.authorization}`);
    const answers: Record<string, unknown> = {
      [`/pages/${pageId}`]: { id: pageId, parent: { database_id: dbId }, properties: { Parts: { relation: [{ id: 'x' }] } } },
      [`/databases/${dbId}`]: { id: dbId, properties: { Parts: { relation: { database_id: dbId, dual_property: { synced_property_name: 'Part of' } } } } },
      [`/blocks/${pageId}/children?page_size=12`]: { results: [{ type: 'paragraph' }] },
      [`/databases/${dbId}/query`]: { results: [{ id: 'related-1' }] },
    };
    const answer = answers[req.url ?? ''];
    res.writeHead(answer ? 200 : 404, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(answer ?? { message: 'no' }));
  });
  return new Promise((r) => notion.listen(0, '127.0.0.1', () => r((notion.address() as { port: number }).port)));
}

let b: Backend;
const people: Partial<Record<Who, SupabaseClient>> = {};
let ready: Promise<void> | undefined;
before(() => (ready ??= (async () => {
  const port = await startNotion();
  b = await startBackend('vell_test_functions', { env: { VELL_NOTION_API_URL: `http://127.0.0.1:${port}` } });
  for (const who of ['owner', 'member', 'guest', 'outsider'] as Who[]) people[who] = await b.signIn(who);
})()));
let done = false;
after(async () => { if (!done) { done = true; await b?.stop(); notion?.close(); } });

// The function's answer, or its refusal's `error` text as the page reads it.
async function call(who: Who, name: string, body: unknown): Promise<{ data?: any; error?: string }> {
  const { data, error } = await people[who]!.functions.invoke(name, { body: body as Record<string, unknown> });
  if (!error) return { data };
  const ctx = (error as { context?: Response }).context;
  const json = ctx ? await ctx.json().catch(() => null) : null;
  return { error: json?.error ?? error.message };
}

describe('family-invite', () => {
  test('the invitation row, the mail with its token, and joining with it', async () => {
    const r = await call('owner', 'family-invite', { family_id: ids.space, email: '  New.Person@vell.test ', whole_family: true });
    assert.equal(r.error, undefined);
    const mail = (await b.outbox('new.person@vell.test')).at(-1) as { link?: string } | undefined;
    const token = new URL(mail!.link!).searchParams.get('invitation');
    assert.ok(token && token.length >= 20);
    const pending = await people.owner!.from('family_invitations').select('email,scope').is('accepted_at', null);
    assert.deepEqual(pending.data, [{ email: 'new.person@vell.test', scope: 'family' }]);
    const newcomer = await b.signIn('new.person@vell.test');
    const joined = await newcomer.rpc('accept_family_invitation', { p_token: token });
    assert.equal(joined.data, ids.space);
  });

  test('refusals: the plan limit as its code, a member who may not invite, a bad body', async () => {
    const table: [Who, Record<string, unknown>, RegExp][] = [
      ['member', { family_id: ids.space, email: 'x@vell.test', whole_family: true }, /owner and administrators/],
      ['owner', { family_id: ids.space, email: 'x@vell.test' }, /whole_family/],
      ['owner', { family_id: 'nope', email: 'x@vell.test', whole_family: true }, /space id/],
    ];
    for (const [who, body, want] of table) assert.match((await call(who, 'family-invite', body)).error ?? '', want);
    // The outsider's free plan holds three places: the outsider and two invitations.
    const invite = (n: number) => call('outsider', 'family-invite', { family_id: ids.elsewhere, email: `p${n}@vell.test`, whole_family: true });
    assert.equal((await invite(1)).error, undefined);
    assert.equal((await invite(2)).error, undefined);
    assert.equal((await invite(3)).error, 'plan_people_limit');
  });
});

describe('the other functions', () => {
  test('generate-suggested-actions answers the thread\'s active suggestions, to its readers only', async () => {
    const r = await call('owner', 'generate-suggested-actions', { conversation_id: ids.home });
    assert.deepEqual(r.data.actions.map((a: { prompt: string }) => a.prompt), ['Send the December invoices now']);
    assert.match(r.data.actions[0].generated_at, /\+00:00$/);
    assert.match((await call('outsider', 'generate-suggested-actions', { conversation_id: ids.home })).error!, /no such thread/);
  });

  test('notion-page reads a page shown in one\'s threads through that space\'s key; otherwise an error', async () => {
    assert.match((await call('owner', 'notion-page', { page_id: pageId })).error!, /no Notion key/);
    assert.equal((await people.owner!.rpc('set_family_connector_key', { p_family_id: ids.space, p_connector: 'notion', p_key: 'secret_abc' })).error, null);
    // Shown only in the common thread, which the guest does not see.
    assert.match((await call('member', 'notion-page', { page_id: pageId })).error!, /no Notion key/);
    const url = `https://www.notion.so/Plan-${pageId.slice(0, 8)}-${pageId.slice(8, 12)}-${pageId.slice(12, 16)}-${pageId.slice(16, 20)}-${pageId.slice(20)}`;
    assert.equal((await people.member!.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.member, kind: 'text', body: `The plan: ${url}` })).error, null);
    assert.match((await call('guest', 'notion-page', { page_id: pageId })).error!, /no Notion key/);
    const r = await call('member', 'notion-page', { page_id: pageId });
    assert.equal(r.error, undefined);
    assert.equal(r.data.page.id, pageId);
    assert.equal(r.data.database.id, dbId);
    assert.deepEqual(r.data.blocks, [{ type: 'paragraph' }]);
    assert.deepEqual(r.data.related, [{ property: 'Parts', pages: [{ id: 'related-1' }] }]);
    assert.ok(notionSeen.every((s) => s.endsWith('2022-06-28 Bearer secret_abc')));
    assert.match((await call('outsider', 'notion-page', { page_id: pageId })).error!, /no Notion key/);
    assert.match((await call('owner', 'notion-page', { page_id: 'zz' })).error!, /not a Notion page id/);
  });

  test('tamo-relay refuses reads while off and says when it has no CRM account', async () => {
    assert.match((await call('owner', 'tamo-relay', { action: 'read', object: 'contact', company: ids.space, id: ids.owner })).error!, /relay is off/);
    assert.match((await call('owner', 'tamo-relay', { action: 'start' })).error!, /no CRM account/);
    assert.deepEqual((await call('owner', 'tamo-relay', { action: 'stop' })).data, { status: 'off' });
    assert.match((await call('owner', 'tamo-relay', { action: 'dance' })).error!, /action must be/);
  });

  test('public-chat: the bubble script, and visitor messages for a published agent only', async () => {
    const script = await fetch(`${b.url}/functions/v1/public-chat/widget.js`);
    assert.equal(script.status, 200);
    assert.match(script.headers.get('content-type')!, /javascript/);
    assert.match(await script.text(), /data-key/);
    const key = (await b.admin().from('agents').select('publication_key').eq('id', ids.ada).single()).data!.publication_key;
    const post = (origin: string) => fetch(`${b.url}/functions/v1/public-chat`, { method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: origin }, body: JSON.stringify({ key, text: 'Hello bubble' }) });
    assert.equal((await post('https://shop.example')).status, 404);
    await b.admin().from('agents').update({ published: true, publication_origins: ['https://shop.example'] }).eq('id', ids.ada);
    assert.equal((await post('https://evil.example')).status, 403);
    assert.equal((await post('https://shop.example')).status, 200);
    const seen = await people.owner!.from('messages').select('sender_kind,body').eq('conversation_id', ids.website)
      .order('created_at', { ascending: false }).limit(1);
    assert.deepEqual(seen.data, [{ sender_kind: 'visitor', body: 'Hello bubble' }]);
  });
});
