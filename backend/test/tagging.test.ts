import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
before(async () => {
  b = await startBackend('vell_test_tagging');
  for (const who of ['owner', 'member', 'guest', 'outsider'] as Who[]) as[who] = await b.signIn(who);
});
after(async () => { await b?.stop(); });

async function send(who: Who, conv: string, body: string, extra: Record<string, unknown> = {}): Promise<string> {
  const { data, error } = await as[who]!.from('messages')
    .insert({ conversation_id: conv, sender_kind: 'human', sender_id: ids[who as 'owner'], kind: 'text', body, ...extra })
    .select().single();
  assert.equal(error, null, error?.message);
  return data!.id;
}

async function slugsOf(message: string): Promise<string[]> {
  const { data } = await b.admin().from('message_tags').select('tag_id').eq('message_id', message);
  const tags = await b.admin().from('tags').select('id,slug').in('id', data!.map((r) => r.tag_id));
  return tags.data!.map((t) => t.slug).sort();
}

const tagBySlug = async (slug: string) =>
  (await b.admin().from('tags').select('*').eq('family_id', ids.space).eq('slug', slug).maybeSingle()).data;

describe('messages are tagged from what they write', () => {
  test('"#Estimates" of the owner makes the tag; "#estimate" of a member lands in the same one', async () => {
    const first = await send('owner', ids.home, 'Prices for the #Estimates of next week');
    const second = await send('member', ids.home, 'Here is one more #estimate');
    const tag = await tagBySlug('estimate');
    assert.equal(tag!.name, 'Estimates');
    assert.equal(tag!.kind, null);
    assert.deepEqual(await slugsOf(first), ['estimate']);
    assert.deepEqual(await slugsOf(second), ['estimate']);
    const count = (await tagBySlug('estimate'))!.message_count;
    const feed = await as.member!.rpc('tag_feed', { p_family_id: ids.space, p_tag_ids: [tag!.id], p_before: null, p_before_id: null, p_limit: 50 });
    assert.ok(feed.data!.some((m: { id: string }) => m.id === second));
    assert.equal(count, 2);
  });

  test('a hashtag of someone other than the owner makes no tag', async () => {
    const m = await send('member', ids.home, 'A #brandnewthing nobody made');
    assert.equal(await tagBySlug('brandnewthing'), null);
    assert.deepEqual(await slugsOf(m), []);
    assert.equal((await as.member!.rpc('create_tag', { p_family_id: ids.space, p_name: 'brandnewthing' })).error?.code, '42501');
  });

  // [tag name made by the owner, text of a later message, whether it is tagged]
  const words: [string, string, boolean][] = [
    ['Café Crème', 'I would like a cafe creme please', true],
    ['Café Crème', 'I would like a CAFÉ-CRÈME please', true],
    ['Café Crème', 'see x.cafe-creme.y for it', false],
    ['Café Crème', 'mail cafe-creme@shop.test', false],
    ['Tag', 'these Tags are fine', true],
    ['Class', 'a class of its own', true],
    ['projet alpha', 'notes on #"projet alpha" today', true],
    ['projet alpha', 'projet, alpha', false],
    ['Œuvres', 'the oeuvre of a life', true],
  ];
  for (const [name, text, tagged] of words) {
    test(`tag "${name}" ${tagged ? 'tags' : 'does not tag'} "${text}"`, async () => {
      const made = await as.owner!.rpc('create_tag', { p_family_id: ids.space, p_name: name });
      assert.equal(made.error, null, made.error?.message);
      const m = await send('member', ids.home, text);
      assert.equal((await slugsOf(m)).includes(made.data.slug), tagged);
    });
  }

  test('slugs are folded to ASCII with plurals dropped, as the page computes them', async () => {
    const cases: [string, string][] = [['Year End ', 'year-end'], ['Café Crème', 'cafe-creme'], ['Tags', 'tag'],
      ['class', 'class'], ['bus', 'bus'], ['Boxes', 'boxe'], ['Œuvres', 'oeuvre'], ['Straße', 'strasse'], ['Łódź', 'lodz']];
    for (const [name, slug] of cases) {
      const { data } = await as.owner!.rpc('create_tag', { p_family_id: ids.space, p_name: name });
      assert.equal(data.slug, slug, name);
    }
    assert.equal((await as.owner!.rpc('create_tag', { p_family_id: ids.space, p_name: 'Ωμέγα' })).error?.code, '22023');
  });

  test('a tag made by name gathers the messages that already write it', async () => {
    const older = await send('member', ids.home, 'The harbour crane is broken again');
    const made = await as.owner!.rpc('create_tag', { p_family_id: ids.space, p_name: 'harbour crane' });
    assert.deepEqual(await slugsOf(older), ['harbour-crane']);
    assert.equal(made.data.message_count, 1);
  });

  test('a reply sent from a tag feed carries the feed\'s tag and joins its feed', async () => {
    const tag = await tagBySlug('invoice');
    const reply = await send('guest', ids.projects, 'I have sent them #invoices', { reply_to: '60000000-0000-4000-8000-000000000012' });
    const feed = await as.guest!.rpc('tag_feed', { p_family_id: ids.space, p_tag_ids: [tag!.id], p_before: null, p_before_id: null, p_limit: 50 });
    assert.deepEqual(feed.data!.map((m: { id: string }) => m.id), [reply]);
    const bar = await as.guest!.rpc('thread_tags', { p_conversation_id: ids.projects, p_limit: 20 });
    assert.deepEqual(bar.data!.map((t: { slug: string }) => t.slug), ['invoice']);
  });

  test('search limited to a tag finds new messages', async () => {
    const m = await send('owner', ids.home, 'The #bank called about the overdraft');
    const hits = await as.owner!.rpc('search_messages', { p_family_id: ids.space, p_tag_id: ids.bank, p_query: 'overdraft', p_limit: 100 });
    assert.deepEqual(hits.data!.map((h: { message_id: string }) => h.message_id), [m]);
  });

  test('nobody writes tags, message tags or mentions directly', async () => {
    const tag = await as.owner!.from('tags').insert({ family_id: ids.space, name: 'x', slug: 'x' });
    assert.equal(tag.error?.code, '42501');
    const mt = await as.owner!.from('message_tags').insert({ message_id: ids.welcome, tag_id: ids.bank });
    assert.equal(mt.error?.code, '42501');
    const mm = await as.owner!.from('message_mentions').insert({ family_id: ids.space, system: 'tamo', object_kind: 'contact', object_id: 'x' });
    assert.equal(mm.error?.code, '42501');
  });
});

describe('the tag list as the panel shows it', () => {
  test('renamed tags answer their new name, hidden ones are left out, kept ones come first before the limit', async () => {
    const made = await as.owner!.rpc('create_tag', { p_family_id: ids.space, p_name: 'Rarely used' });
    const kept = made.data.id;
    assert.equal((await as.owner!.from('tags').update({ pinned: true, renamed_name: '  Seldom  ' }).eq('id', kept)).error, null);
    assert.equal((await as.owner!.from('tags').update({ hidden: true }).eq('id', ids.bank)).error, null);
    const list = await as.member!.rpc('list_tags', { p_family_id: ids.space, p_limit: 40 });
    const rows = list.data as { id: string; name: string; pinned: boolean; renamed_name: string | null }[];
    assert.deepEqual(rows.filter((t) => t.pinned).map((t) => t.id).sort(), [ids.invoices, kept].sort());
    assert.ok(rows.slice(0, 2).every((t) => t.pinned), 'kept tags first');
    assert.equal(rows.find((t) => t.id === kept)!.name, 'Seldom');
    assert.equal(rows.some((t) => t.id === ids.bank), false);
    const one = await as.member!.rpc('list_tags', { p_family_id: ids.space, p_limit: 1 });
    assert.equal(one.data![0].pinned, true);
    const related = await as.owner!.rpc('related_tags', { p_tag_id: ids.invoices, p_limit: 12 });
    assert.equal(related.data!.some((t: { id: string }) => t.id === ids.bank), false);
    // The manager reads the table and still sees the hidden tag under its own name.
    const all = await as.owner!.from('tags').select('id, name, renamed_name, slug, message_count, last_message_at, pinned, hidden, kind')
      .eq('family_id', ids.space).order('message_count', { ascending: false }).limit(5000);
    assert.equal(all.data!.find((t) => t.id === ids.bank)!.hidden, true);
    await as.owner!.from('tags').update({ hidden: false }).eq('id', ids.bank);
  });

  test('a tag may have no kind ("not sorted"), and the owner sorts it', async () => {
    assert.equal((await as.owner!.from('tags').update({ kind: 'project', kind_by_owner: true }).eq('id', ids.bank)).error, null);
    const unsorted = await as.owner!.from('tags').update({ kind: null }).eq('id', ids.bank).select('kind, kind_by_owner').single();
    assert.equal(unsorted.error, null);
    assert.deepEqual(unsorted.data, { kind: null, kind_by_owner: true });
    assert.equal((await as.owner!.from('tags').update({ kind: 'colour' }).eq('id', ids.bank)).error?.code, '23514');
  });
});
