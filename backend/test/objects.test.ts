import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
let owner: SupabaseClient;
let member: SupabaseClient;
let guest: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_objects');
  owner = await b.signIn('owner');
  member = await b.signIn('member');
  guest = await b.signIn('guest');
});
after(async () => { await b?.stop(); });

const company = 'C1000000-0000-4000-8000-000000000001';
const crm = 'https://app.tamo.test';
const uuid = (n: number) => `d${String(n).padStart(7, '0')}-0000-4000-8000-000000000001`;

// [address, object kind it links as, object id] — null: not an address any connected system knows
const addresses: [string, string | null, string | null][] = [
  [`${crm}/c/${company}/contacts/${uuid(1)}`, 'contact', uuid(1)],
  [`${crm}/c/${company}/sales/${uuid(2)}`, 'document', uuid(2)],
  [`${crm}/c/${company}/documents/${uuid(3)}?tab=lines`, 'document', uuid(3)],
  [`${crm}/c/${company}/purchases/${uuid(4)}`, 'document', uuid(4)],
  [`${crm}/c/${company}/segments/${uuid(5)}/`, 'segment', uuid(5)],
  [`${crm}/c/${company}/deals/${uuid(6).toUpperCase()}#notes`, 'deal', uuid(6)],
  [`${crm}//c/${company}/pipeline/deals/${uuid(7)}`, 'deal', uuid(7)],
  [`${crm}/c/not-a-company/contacts/${uuid(8)}`, null, null],
  [`${crm}/companies/${company}/contacts/${uuid(9)}`, null, null],
  [`http://app.tamo.test/c/${company}/contacts/${uuid(10)}`, null, null],
  [`${crm}/c/${company}/contacts/12`, null, null],
  ['https://www.notion.so/Plan-0123456789abcdef0123456789abcdef', null, null],
];

describe('a tag links to the CRM addresses the page reads', () => {
  for (const [url, kind, id] of addresses) {
    test(`${url.slice(crm.length) || url}: ${kind ?? 'unknown'}`, async () => {
      const { error } = await owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: ids.bank, p_url: `  ${url} ` });
      if (kind === null) {
        assert.match(error!.message, /tag_object_unknown_address/);
        return;
      }
      assert.equal(error, null, error?.message);
      const { data } = await owner.from('tag_objects').select('system,object_kind,object_id,url').eq('tag_id', ids.bank).single();
      assert.deepEqual(data, { system: 'tamo', object_kind: kind, object_id: id, url });
    });
  }

  test('an empty address removes the link; only the owner links', async () => {
    assert.equal((await owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: ids.bank, p_url: null })).error, null);
    assert.deepEqual((await owner.from('tag_objects').select('tag_id').eq('tag_id', ids.bank)).data, []);
    const refused = await member.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: ids.bank, p_url: addresses[0][0] });
    assert.equal(refused.error?.code, '42501');
  });
});

describe('objects named in new messages are recorded', () => {
  const contact = uuid(21);
  const page = 'fedcba9876543210fedcba9876543210';
  const contactUrl = `${crm}/c/${company}/contacts/${contact}`;
  let said: string;

  before(async () => {
    const { data, error } = await member.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.member, kind: 'text',
      body: `Call (${contactUrl}), the notes are at https://acme.notion.site/Call-notes-${page}. #bank` }).select('id').single();
    assert.equal(error, null, error?.message);
    said = data!.id;
  });

  test('mentions_of finds the message by the contact and by the Notion page', async () => {
    const hits = await owner.rpc('mentions_of', { p_family_id: ids.space, p_system: 'tamo', p_object_kind: 'contact', p_object_id: contact, p_limit: 50 });
    assert.deepEqual(hits.data!.map((h: { message_id: string }) => h.message_id), [said]);
    const notion = await member.rpc('mentions_of', { p_family_id: ids.space, p_system: 'notion', p_object_kind: 'page', p_object_id: page, p_limit: 50 });
    assert.deepEqual(notion.data!.map((h: { message_id: string }) => h.message_id), [said]);
    const hidden = await guest.rpc('mentions_of', { p_family_id: ids.space, p_system: 'tamo', p_object_kind: 'contact', p_object_id: contact, p_limit: 50 });
    assert.deepEqual(hidden.data, []);
  });

  test('the recently named contacts read the company with the contact', async () => {
    const { data } = await owner.from('message_mentions').select('object_id, scope_id, created_at')
      .eq('family_id', ids.space).eq('system', 'tamo').eq('object_kind', 'contact').order('created_at', { ascending: false }).limit(300);
    assert.deepEqual(data![0].object_id, contact);
    assert.deepEqual(data![0].scope_id, company.toLowerCase());
  });

  // [what the message writes, the contacts recorded for it]
  const written: [Record<string, unknown>, string[]][] = [
    [{ body: `HTTPS://App.Tamo.test/c/${company}/contacts/${uuid(31)}` }, [uuid(31)]],
    [{ body: `first ${crm}/c/${company}/contacts/${uuid(32)} then Https://app.tamo.test/c/${company}/contacts/${uuid(33)}.` },
      [uuid(32), uuid(33)]],
    [{ body: `no scheme: app.tamo.test/c/${company}/contacts/${uuid(34)}` }, []],
    [{ body: 'nothing to find here' }, []],
  ];
  for (const [fields, contacts] of written) {
    test(`"${String(fields.body).slice(0, 40)}" records ${contacts.length} contact(s)`, async () => {
      const { data, error } = await member.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
        sender_id: ids.member, kind: 'text', ...fields }).select('id').single();
      assert.equal(error, null, error?.message);
      const found = await b.admin().from('message_mentions').select('object_id').eq('message_id', data!.id).eq('object_kind', 'contact');
      assert.deepEqual(found.data!.map((r) => r.object_id).sort(), contacts);
    });
  }

  test('a tag\'s cards give an address for every cited object, linked or not', async () => {
    const cards = await owner.rpc('tag_cards', { p_family_id: ids.space, p_tag_ids: [ids.bank], p_before: null, p_before_key: null, p_limit: 50 });
    assert.equal(cards.error, null);
    const byKey = Object.fromEntries(cards.data!.map((c: { key: string; url: string }) => [c.key, c.url]));
    assert.equal(byKey[`tamo/contact/${contact}`], contactUrl);
    assert.equal(byKey[`notion/page/${page}`], `https://acme.notion.site/Call-notes-${page}`);
    assert.ok(cards.data!.every((c: { url: string | null }) => typeof c.url === 'string' && c.url.startsWith('https://')));
  });
});
