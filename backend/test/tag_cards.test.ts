import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

// The cards of a tag feed: what its messages cite, counted per object, newest citation first,
// in pages whose cursor is the last row's time and key.
let b: Backend;
let owner: SupabaseClient;
let guest: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_tag_cards');
  owner = await b.signIn('owner');
  guest = await b.signIn('guest');
});
after(async () => { await b?.stop(); });

const company = 'c1000000-0000-4000-8000-000000000001';
const contact = (n: number) => `d${String(n).padStart(7, '0')}-0000-4000-8000-00000000000c`;
const address = (n: number) => `https://app.tamo.test/c/${company}/contacts/${contact(n)}`;
const key = (n: number) => `tamo/contact/${contact(n)}`;

interface Card { key: string; url: string; message_count: number; last_cited_at: string; last_conversation_id: string; last_message_id: string }

async function say(thread: string, body: string): Promise<string> {
  const { data, error } = await owner.from('messages').insert({ conversation_id: thread, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body })
    .select('id').single();
  assert.equal(error, null, error?.message);
  return data!.id;
}

async function tagId(slug: string): Promise<string> {
  const { data, error } = await owner.from('tags').select('id').eq('family_id', ids.space).eq('slug', slug).single();
  assert.equal(error, null, error?.message);
  return data!.id;
}

async function cards(client: SupabaseClient, tags: string[], before: Card | null = null, limit = 50): Promise<Card[]> {
  const { data, error } = await client.rpc('tag_cards', { p_family_id: ids.space, p_tag_ids: tags, p_before: before?.last_cited_at ?? null,
    p_before_key: before?.key ?? null, p_limit: limit });
  assert.equal(error, null, error?.message);
  return data as Card[];
}

describe('a tag feed\'s cards', () => {
  let ledger: string;
  let audit: string;
  const said: Record<string, string> = {};

  before(async () => {
    said.first = await say(ids.home, `Call ${address(1)} #ledger`);
    said.both = await say(ids.projects, `${address(1)} and ${address(2)}, twice ${address(2)} #ledger #audit`);
    said.latest = await say(ids.home, `Again ${address(1)} #ledger`);
    said.other = await say(ids.home, `${address(3)} is not in it #audit`);
    ledger = await tagId('ledger');
    audit = await tagId('audit');
  });

  test('count the citing messages and open at the newest, for the messages of every tag of the feed', async () => {
    const rows = await cards(owner, [ledger]);
    assert.deepEqual(rows.map((c) => [c.key, c.message_count, c.last_message_id]), [
      [key(1), 3, said.latest],
      [key(2), 1, said.both],
    ]);
    assert.equal(rows[0].url, address(1));
    assert.equal(rows[1].last_conversation_id, ids.projects);
    const both = await cards(owner, [ledger, audit]);
    assert.deepEqual(both.map((c) => [c.key, c.message_count]), [[key(2), 1], [key(1), 1]]);
  });

  test('leave archived messages out: the count drops and the latest is the one before', async () => {
    const { error } = await owner.from('messages').update({ archived_at: new Date().toISOString() }).eq('id', said.latest);
    assert.equal(error, null, error?.message);
    const rows = await cards(owner, [ledger]);
    const one = rows.find((c) => c.key === key(1))!;
    assert.deepEqual([one.message_count, one.last_message_id, one.last_conversation_id], [2, said.both, ids.projects]);
    await owner.from('messages').update({ archived_at: null }).eq('id', said.latest);
    assert.equal((await cards(owner, [ledger])).find((c) => c.key === key(1))!.message_count, 3);
  });

  test('page from the cursor, ties of one message ordered by key', async () => {
    // One message cites both objects of the two-tag feed: the same time, the larger key first.
    const [first] = await cards(owner, [ledger, audit], null, 1);
    assert.equal(first.key, key(2));
    const [second, ...rest] = await cards(owner, [ledger, audit], first, 1);
    assert.equal(second.key, key(1));
    assert.equal(second.last_cited_at, first.last_cited_at);
    assert.deepEqual(rest, []);
    assert.deepEqual(await cards(owner, [ledger, audit], second), []);
  });

  test('count only what the caller reads', async () => {
    // The guest sees the group "Projects" only: one citation of each.
    const rows = await cards(guest, [ledger]);
    assert.deepEqual(rows.map((c) => [c.key, c.message_count, c.last_message_id]), [[key(2), 1, said.both], [key(1), 1, said.both]]);
  });
});
