// The message search against what each person reads: over a few thousand messages (so that the
// planner has real choices: walking the newest messages for a common word, the text index for a
// rare one, the tag or the favourites first), every answer must be exactly the newest messages
// that the person's own reads return and that hold the words, in the same order.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

const database = 'vell_test_search';
const people: Who[] = ['owner', 'admin', 'member', 'guest', 'outsider'];
let b: Backend;
const as: Partial<Record<Who, SupabaseClient>> = {};
let superuser: pg.Client;

// Threads of the space in turn, a common word in each message, a rare one now and then, reply
// drafts, voice messages with only a transcript, a few equal times, tags and favourites.
const FIXTURE = `
  insert into messages (conversation_id, sender_kind, sender_id, kind, body, transcript, card, created_at)
  select (array[$1, $2, $3, $4, $5]::uuid[])[1 + g % 5], 'human', $6,
         case when g % 11 = 0 then 'audio' when g % 35 = 1 then 'card' else 'text' end,
         case when g % 11 = 0 then null
              else 'Line ' || g || ' about the ' || (array['harbour', 'lantern', 'orchard'])[1 + g % 3]
                   || case when g % 500 = 7 then ' and a kestrel' else '' end end,
         case when g % 11 = 0 then 'spoken ' || (array['harbour', 'lantern', 'orchard'])[1 + g % 3] || ' words' end,
         case when g % 35 = 1 then '{"kind": "reply_draft", "text": "held"}'::jsonb end,
         date_trunc('second', now()) - make_interval(secs => g - case when g % 13 = 0 then 1 else 0 end)
  from generate_series(1, 3000) g`;
const ODD_TEXTS = ['We are 100% sure', 'the a_b field', 'a path back\\slash here', 'abc plain', 'A Zebra Crossing ÉTÉ', 'Une Kestrel ici'];

before(async () => {
  b = await startBackend(database);
  for (const who of people) as[who] = await b.signIn(who);
  const config = loadConfig();
  superuser = new pg.Client({ host: config.db_host, port: config.db_port, database, user: 'postgres', password: config.secrets.db_superuser_password });
  await superuser.connect();
  await superuser.query('set session_replication_role = replica');
  await superuser.query(FIXTURE, [ids.home, ids.projects, ids.memberDirect, ids.adaDirect, ids.sales, ids.owner]);
  for (const [i, body] of ODD_TEXTS.entries()) {
    await superuser.query(`insert into messages (conversation_id, sender_kind, sender_id, kind, body, created_at)
      values ($1, 'human', $2, 'text', $3, now() - make_interval(secs => $4))`, [i % 2 ? ids.projects : ids.home, ids.owner, body, 30 * i + 5]);
  }
  await superuser.query(`insert into message_tags (message_id, tag_id)
    select m.id, $1 from messages m where m.body like '%kestrel%' or m.body ~ '^Line [0-9]*[048] ' or m.card ->> 'kind' = 'reply_draft'
    on conflict do nothing`, [ids.bank]);
  await superuser.query(`insert into message_favourites (account_id, message_id)
    select a.id, m.id from messages m cross join (values ($1::uuid, 9), ($2::uuid, 7), ($3::uuid, 4)) a(id, every)
    where m.body ~ '^Line ' and split_part(m.body, ' ', 2)::int % a.every = 0`, [ids.owner, ids.member, ids.guest]);
  await superuser.query('set session_replication_role = origin');
  await superuser.query('analyze');
  // A thread left, a thread archived, a hidden tag: the search follows the reads.
  const left = await as.admin!.from('conversation_members').delete().eq('conversation_id', ids.home).eq('member_id', ids.admin).select();
  assert.equal(left.data?.length, 1, left.error?.message);
  assert.equal((await as.owner!.rpc('archive_conversation', { p_conversation_id: ids.sales })).error, null);
  await superuser.query('update tags set hidden = true where id = $1', [ids.bank]);
});
after(async () => {
  await superuser?.end();
  await b?.stop();
});

interface Ask { q?: string | null; tag?: string; fav?: boolean; limit?: number | null; space?: string }
interface Row { id: string; conversation_id: string; body: string | null; transcript: string | null; created_at: string }

// A time as text that sorts as the time does: the fraction of a second written out to six places.
const timeKey = (t: string) => t.replace(/(\.\d+)?(?=[+-]\d\d:?\d\d$|Z$)/, (f) => (f || '.').padEnd(7, '0'));
const newestFirst = (x: Row, y: Row) => timeKey(y.created_at).localeCompare(timeKey(x.created_at)) || (y.id < x.id ? -1 : y.id > x.id ? 1 : 0);

// What a person's own reads say the search must answer, newest first, before the page is cut.
async function matching(who: Who, ask: Ask): Promise<string[]> {
  const client = as[who]!;
  const threads = await client.from('conversations').select('id').eq('family_id', ask.space ?? ids.space);
  assert.equal(threads.error, null);
  if (!threads.data!.length) return [];
  const read = await client.from('messages').select('id, conversation_id, body, transcript, created_at')
    .in('conversation_id', threads.data!.map((t) => t.id));
  assert.equal(read.error, null);
  const words = (ask.q ?? '').trim().toLowerCase();
  const tagged = ask.tag ? new Set((await superuser.query('select message_id from message_tags where tag_id = $1', [ask.tag])).rows.map((r) => r.message_id)) : null;
  const favourites = ask.fav ? new Set((await superuser.query('select message_id from message_favourites where account_id = $1', [ids[who as 'owner']])).rows.map((r) => r.message_id)) : null;
  return (read.data as Row[])
    .filter((m) => !words || `${m.body ?? ''} ${m.transcript ?? ''}`.toLowerCase().includes(words))
    .filter((m) => !tagged || tagged.has(m.id))
    .filter((m) => !favourites || favourites.has(m.id))
    .sort(newestFirst).map((m) => m.id);
}

const expected = async (who: Who, ask: Ask) => (await matching(who, ask)).slice(0, Math.min(Math.max(ask.limit ?? 100, 1), 500));

async function search(who: Who, ask: Ask) {
  const args: Record<string, unknown> = { p_family_id: ask.space ?? ids.space, p_tag_id: ask.tag ?? null, p_query: ask.q ?? null, p_limit: ask.limit === undefined ? 100 : ask.limit };
  if (ask.fav) args.p_favourites = true;
  const { data, error } = await as[who]!.rpc('search_messages', args);
  assert.equal(error, null, `${who}: ${error?.message}`);
  return data as { message_id: string; excerpt: string }[];
}

describe('the search answers what each person reads', () => {
  const asks: [string, Ask][] = [
    ['a common word', { q: 'harbour' }],
    ['a rare word', { q: 'kestrel' }],
    ['spaces around the words', { q: '  kestrel  ' }],
    ['a word only transcripts hold', { q: 'spoken' }],
    ['capitals and accents', { q: 'zebra CROSSING été' }],
    ['a percent sign', { q: '100%' }],
    ['an underscore', { q: 'a_b' }],
    ['an underscore that no letter stands for', { q: 'a_c' }],
    ['a backslash', { q: 'back\\slash' }],
    ['a word that is nowhere', { q: 'zz' }],
    ['a word within a hidden tag', { q: 'lantern', tag: ids.bank }],
    ['a hidden tag alone', { tag: ids.bank }],
    ['one\'s favourites', { fav: true }],
    ['a word among one\'s favourites', { q: 'orchard', fav: true }],
    ['a page of one', { q: 'harbour', limit: 1 }],
    ['a page below one', { q: 'orchard', limit: 0 }],
    ['a page past the largest', { q: 'line', limit: 5000 }],
    ['no page size', { q: 'line', limit: null }],
    ['nothing asked', {}],
    ['another space', { q: 'a', space: ids.elsewhere }],
  ];
  for (const [name, ask] of asks) {
    test(name, async () => {
      for (const who of people) {
        const hits = await search(who, ask);
        assert.deepEqual(hits.map((h) => h.message_id), await expected(who, ask), `${who} searching ${JSON.stringify(ask)}`);
      }
    });
  }

  test('the reads behind the table: a left thread, an archived one, drafts, unreadable favourites', async () => {
    const threadsOf = async (who: Who, ask: Ask) => {
      const hits = new Set((await search(who, ask)).map((h) => h.message_id));
      const { rows } = await superuser.query('select distinct conversation_id from messages where id = any ($1)', [[...hits]]);
      return rows.map((r) => r.conversation_id).sort();
    };
    assert.deepEqual(await threadsOf('admin', { q: 'line', limit: 500 }), [ids.projects, ids.sales].sort());
    assert.deepEqual(await threadsOf('guest', { q: 'line', limit: 500 }), [ids.projects]);
    assert.ok((await threadsOf('owner', { q: 'spoken', limit: 500 })).includes(ids.sales));
    assert.ok(!(await threadsOf('member', { fav: true, limit: 500 })).includes(ids.adaDirect));
    const drafts = async (who: Who) => (await superuser.query(`select count(*)::int as n from messages where id = any ($1) and card ->> 'kind' = 'reply_draft'`,
      [(await search(who, { q: 'line', limit: 500 })).map((h) => h.message_id)])).rows[0].n;
    assert.ok((await drafts('owner')) > 0);
    assert.equal(await drafts('member'), 0);
  });

  test('the further tags of hits are read as their messages are', async () => {
    for (const who of people) {
      const { data, error } = await as[who]!.from('message_tags').select('message_id').eq('tag_id', ids.bank);
      assert.equal(error, null);
      const readable = await matching(who, { tag: ids.bank });
      assert.deepEqual(data!.map((r) => r.message_id).sort(), [...readable].sort(), who);
    }
  });

  test('excerpts mark the words, pattern characters included', async () => {
    for (const [q, marked] of [['100%', '\uE000100%\uE001'], ['A_B', '\uE000a_b\uE001'], ['kestrel', '\uE000Kestrel\uE001']]) {
      const hits = await search('owner', { q });
      assert.ok(hits.length > 0 && hits.every((h) => h.excerpt.includes(marked) || /\uE000kestrel\uE001/.test(h.excerpt)), `${q}: ${hits[0]?.excerpt}`);
    }
  });

  test('its helpers are no procedures of the data API', async () => {
    for (const name of ['search_page', 'contains_pattern', 'similarity', 'show_trgm']) {
      const { error } = await as.owner!.rpc(name, {});
      assert.equal(error?.code, 'PGRST202', name);
    }
  });
});
