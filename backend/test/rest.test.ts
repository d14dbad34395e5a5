import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { loadConfig } from '../src/config.ts';
import { openPool, queryAs } from '../src/db.ts';
import { ids, startBackend, type Backend } from './harness.ts';

let b: Backend;
let owner: SupabaseClient;
let member: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_rest');
  owner = await b.signIn('owner');
  member = await b.signIn('member');
});
after(async () => { await b?.stop(); });

const idsOf = (rows: { id: string }[] | null) => (rows ?? []).map((r) => r.id);

describe('the page\'s reads', () => {
  test('threads of a space, latest first with nulls last', async () => {
    const { data, error } = await owner.from('conversations').select('*').eq('family_id', ids.space)
      .order('last_message_at', { ascending: false, nullsFirst: false });
    assert.equal(error, null);
    assert.deepEqual(idsOf(data), [ids.sales, ids.website, ids.memberDirect, ids.adaDirect, ids.projects, ids.home]);
    assert.match(data![1].last_message_at, /^2026-12-05T10:00:00\+00:00$/);
  });

  test('a thread\'s messages newest first with a limit, and older than a time', async () => {
    const { data } = await owner.from('messages').select('*').eq('conversation_id', ids.home)
      .order('created_at', { ascending: false }).limit(3);
    assert.deepEqual(data!.map((m) => m.body), ['The deck', 'Draft answer for Mia: the plan is ready.', 'The week plan']);
    const older = await owner.from('messages').select('id').eq('conversation_id', ids.home)
      .lt('created_at', '2026-12-01T09:02:00+00:00').order('created_at', { ascending: false }).limit(20);
    assert.equal(older.data!.length, 2);
    const from = await owner.from('messages').select('id').eq('conversation_id', ids.home)
      .gte('created_at', '2026-12-01T09:09:00Z').order('created_at', { ascending: true }).limit(200);
    assert.equal(from.data!.length, 2);
  });

  test('many-to-one embed gives an object or null', async () => {
    const svc = b.admin();
    const grant = await svc.from('agent_grants').insert({ agent_id: ids.ada, kind: 'connector', target: 'notion', mode: 'use' })
      .select('id').single();
    await svc.from('agent_access_log').insert([{ agent_id: ids.ada, target: 'notion', grant_id: grant.data!.id },
      { agent_id: ids.ada, target: 'web' }]);
    const { data, error } = await owner.from('agent_access_log').select('target,agent_grants(kind,mode)')
      .eq('agent_id', ids.ada).order('target');
    assert.equal(error, null);
    assert.deepEqual(data, [{ target: 'notion', agent_grants: { kind: 'connector', mode: 'use' } },
      { target: 'web', agent_grants: null }]);
  });

  test('the !inner feed query keeps tagged messages and pages with its cursor', async () => {
    const page = (cursor?: { at: string; id: string }) => {
      let q = owner.from('messages').select('*,message_tags!inner(tag_id)').eq('message_tags.tag_id', ids.invoices);
      if (cursor) q = q.or(`created_at.lt."${cursor.at}",and(created_at.eq."${cursor.at}",id.lt.${cursor.id})`);
      return q.order('created_at', { ascending: false }).order('id', { ascending: false }).limit(2);
    };
    const first = await page();
    assert.equal(first.error, null);
    assert.equal(first.data!.length, 2);
    assert.deepEqual(first.data![0].message_tags, [{ tag_id: ids.invoices }]);
    const last = first.data!.at(-1)!;
    const second = await page({ at: last.created_at, id: last.id });
    assert.equal(second.error, null);
    assert.equal(second.data!.length, 2);
    assert.ok(second.data!.every((m) => m.created_at < last.created_at));
  });

  test('quoted in, ilike with spaces, is and not.is', async () => {
    const quoted = await owner.from('tags').select('slug').in('slug', ['invoice', 'a,b', 'x"y']);
    assert.deepEqual(quoted.data, [{ slug: 'invoice' }]);
    const like = await owner.from('messages').select('id').in('conversation_id', [ids.projects, ids.home])
      .or('body.ilike.%with spaces%,transcript.ilike.%with spaces%').order('created_at', { ascending: false }).limit(100);
    assert.equal(like.data!.length, 1);
    const voice = await owner.from('messages').select('id').eq('conversation_id', ids.home).not('transcript', 'is', null);
    assert.equal(voice.data!.length, 1);
    const revoked = await owner.from('agent_grants').select('*').is('revoked_at', null).order('created_at', { ascending: false });
    assert.equal(revoked.error, null);
  });

  test('filter values that look like SQL or placeholders are only values', async () => {
    const bodies = ["it's", 'back\\slash \\\'', '$1', "$2'); delete from messages; --", 'E\'\\x41\'', '{"a",b}', 'naïve ✓'];
    const made = await owner.from('messages').insert(bodies.map((body) => ({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.owner, kind: 'text', body }))).select('id');
    assert.equal(made.error, null);
    try {
      for (const body of bodies) {
        const { data, error } = await owner.from('messages').select('body').eq('conversation_id', ids.home).eq('body', body);
        assert.equal(error, null, body);
        assert.deepEqual(data, [{ body }], body);
      }
      // (the client sends an in-list's quotes unescaped, so the list leaves out the one with quotes)
      const listed = bodies.filter((body) => !body.includes('"'));
      const all = await owner.from('messages').select('body').in('body', listed);
      assert.deepEqual(all.data!.map((m) => m.body).sort(), [...listed].sort());
      const none = await owner.from('messages').select('id').eq('body', "x' or 'a'='a");
      assert.deepEqual(none.data, []);
    } finally {
      await b.admin().from('messages').delete().in('id', made.data!.map((m) => m.id));
    }
  });

  test('a placeholder written in a name the caller chose stays part of that name', async () => {
    // The statement is sent with its values written in; a "$1" inside a quoted alias must not
    // take the value, or a value with a double quote would end the name and run as SQL.
    const body = 'x"; delete from messages; --';
    const { data, error } = await owner.from('messages').select('a$1:body,b$2:id').eq('conversation_id', ids.home).eq('body', body);
    assert.equal(error, null);
    assert.deepEqual(data, []);
    const named = await owner.from('families').select('n$1:name').eq('id', ids.space);
    assert.deepEqual(named.data, [{ n$1: 'Maison Test' }]);
    const left = await b.admin().from('messages').select('id', { count: 'exact', head: true }).eq('conversation_id', ids.home);
    assert.ok((left.count ?? 0) > 0);
  });

  test('single answers one object, else PGRST116; maybeSingle answers null', async () => {
    const one = await owner.from('families').select('id,name').eq('id', ids.space).single();
    assert.equal(one.data!.name, 'Maison Test');
    const none = await owner.from('families').select('id').eq('id', ids.elsewhere).single();
    assert.equal(none.error?.code, 'PGRST116');
    const two = await owner.from('tags').select('id').eq('family_id', ids.space).single();
    assert.equal(two.error?.code, 'PGRST116');
    const maybe = await owner.from('accounts').select('style').eq('id', ids.owner).maybeSingle();
    assert.deepEqual(maybe.data, { style: null });
  });

  test('count and range', async () => {
    const { count, data } = await owner.from('messages').select('id', { count: 'exact' }).eq('conversation_id', ids.home).range(0, 1);
    assert.equal(count, 11);
    assert.equal(data!.length, 2);
  });
});

describe('the page\'s writes', () => {
  test('array insert with columns makes missing keys null, upsert merges or ignores', async () => {
    const { data: thread } = await owner.from('conversations')
      .insert({ family_id: ids.space, kind: 'group', title: 'Trip', created_by: ids.owner }).select().single();
    assert.equal(thread!.title, 'Trip');
    const rows = [{ conversation_id: thread!.id, member_kind: 'agent', member_id: ids.ada, answer_order: 1 },
      { conversation_id: thread!.id, member_kind: 'agent', member_id: ids.bruno }];
    assert.equal((await owner.from('conversation_members').insert(rows)).error, null);
    const members = await owner.from('conversation_members').select('member_id,answer_order,member_kind')
      .eq('conversation_id', thread!.id).eq('member_kind', 'agent').order('answer_order', { ascending: true, nullsFirst: false });
    assert.deepEqual(members.data!.map((m) => m.answer_order), [1, null]);
    const merged = await owner.from('conversation_members').upsert(
      [{ conversation_id: thread!.id, member_kind: 'agent', member_id: ids.bruno, answer_order: 2 }],
      { onConflict: 'conversation_id,member_kind,member_id' });
    assert.equal(merged.error, null);
    const ignored = await owner.from('conversation_members').upsert(
      [{ conversation_id: thread!.id, member_kind: 'agent', member_id: ids.bruno, answer_order: 9 }],
      { onConflict: 'conversation_id,member_kind,member_id', ignoreDuplicates: true });
    assert.equal(ignored.error, null);
    const bruno = await owner.from('conversation_members').select('answer_order').eq('conversation_id', thread!.id)
      .eq('member_id', ids.bruno).single();
    assert.equal(bruno.data!.answer_order, 2);
  });

  test('a text message: read back, dispatched to the thread\'s agent, thread time follows', async () => {
    const { data, error } = await owner.from('messages')
      .insert({ conversation_id: ids.adaDirect, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'Ada, are you there?' })
      .select().single();
    assert.equal(error, null);
    assert.equal(data!.dispatch_status, 'pending');
    const jobs = await owner.from('runner_jobs').select('agent_id,status').eq('message_id', data!.id);
    assert.deepEqual(jobs.data, [{ agent_id: ids.ada, status: 'pending' }]);
    const thread = await owner.from('conversations').select('last_message_at').eq('id', ids.adaDirect).single();
    assert.equal(thread.data!.last_message_at, data!.created_at);
  });

  test('an insert that answers no rows: its count and preference are answered, a refused row keeps the others out', async () => {
    const token = (await owner.auth.getSession()).data.session!.access_token;
    const post = (rows: unknown, prefer = 'return=minimal') => fetch(`${b.url}/rest/v1/messages`, { method: 'POST',
      headers: { apikey: b.anon, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', Prefer: prefer },
      body: JSON.stringify(rows) });
    const text = (body: string, sender = ids.owner) =>
      ({ conversation_id: ids.projects, sender_kind: 'human', sender_id: sender, kind: 'text', body });
    const stored = async (body: string) =>
      (await b.admin().from('messages').select('id').eq('conversation_id', ids.projects).eq('body', body)).data!.length;

    const two = await post([text("two at once: it's one"), text('two at once: \\ and $1')]);
    assert.equal(two.status, 201);
    assert.equal(two.headers.get('content-range'), '*/2');
    assert.equal(await stored("two at once: it's one") + await stored('two at once: \\ and $1'), 2);

    const refused = await post([text('kept out, first'), text('kept out, second', ids.member)]);
    assert.equal(refused.status, 403);
    assert.equal((await refused.json()).code, '42501');
    assert.equal(await stored('kept out, first'), 0);

    const id = (await b.admin().from('messages').select('id').eq('body', "two at once: it's one").single()).data!.id;
    const again = await post([{ ...text('ignored'), id }], 'return=minimal,resolution=ignore-duplicates');
    assert.equal(again.status, 201);
    assert.equal(again.headers.get('preference-applied'), 'resolution=ignore-duplicates');
    assert.equal(again.headers.get('content-range'), '*/0');
    assert.equal(await stored('ignored'), 0);
  });

  test('a move records message_moves; update returns the changed row; delete by id', async () => {
    const moved = await owner.from('messages').update({ conversation_id: ids.projects }).eq('id', ids.welcome).select('id,conversation_id');
    assert.deepEqual(moved.data, [{ id: ids.welcome, conversation_id: ids.projects }]);
    const moves = await owner.from('message_moves').select('message_id,from_conversation_id,moved_at')
      .eq('to_conversation_id', ids.projects).in('message_id', [ids.welcome]).order('moved_at', { ascending: false });
    assert.equal(moves.data![0].from_conversation_id, ids.home);
    const gone = await owner.from('messages').delete().eq('id', ids.welcome);
    assert.equal(gone.error, null);
    assert.equal((await owner.from('messages').select('id').eq('id', ids.welcome)).data!.length, 0);
  });

  test('an unknown column in a body is PGRST204, in a select 42703, an unknown table PGRST205', async () => {
    const insert = await owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, nope: 1 });
    assert.equal(insert.error?.code, 'PGRST204');
    const select = await owner.from('tags').select('id, name, nope');
    assert.equal(select.error?.code, '42703');
    const table = await owner.from('nope').select('*');
    assert.equal(table.error?.code, 'PGRST205');
    const rpc = await owner.rpc('nope', { p_x: 1 });
    assert.equal(rpc.error?.code, 'PGRST202');
  });

  test('the per-member column update returns the row, or no row for a stranger', async () => {
    const ok = await owner.from('family_members').update({ clearance: 'confidential' })
      .eq('family_id', ids.space).eq('account_id', ids.member).select('account_id');
    assert.deepEqual(ok.data, [{ account_id: ids.member }]);
    const none = await owner.from('family_members').update({ clearance: 'confidential' })
      .eq('family_id', ids.space).eq('account_id', ids.outsider).select('account_id');
    assert.deepEqual(none.data, []);
    const byMember = await member.from('family_members').update({ clearance: 'public' })
      .eq('family_id', ids.space).eq('account_id', ids.member).select('account_id');
    assert.deepEqual(byMember.data, []);
  });

  test('a preflight from the page\'s origin is allowed with the client\'s headers', async () => {
    const r = await fetch(`${b.url}/rest/v1/messages`, { method: 'OPTIONS', headers: { Origin: 'vell-app://localhost',
      'Access-Control-Request-Method': 'PATCH', 'Access-Control-Request-Headers': 'apikey, authorization, prefer, x-client-info' } });
    assert.equal(r.status, 204);
    assert.equal(r.headers.get('access-control-allow-origin'), '*');
    assert.match(r.headers.get('access-control-allow-headers')!, /apikey/);
    assert.match(r.headers.get('access-control-allow-methods')!, /PATCH/);
  });
});

describe('each request on its own', () => {
  const headersOf = (token: string) => ({ apikey: b.anon, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' });
  const tokenOf = async (client: SupabaseClient) => (await client.auth.getSession()).data.session!.access_token;

  test('an answer gives its length in bytes and comes in one piece, and only a preflight carries the preflight headers', async () => {
    const body = 'Crème brûlée ✓ 🍮 — “quoted”';
    const made = await owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body })
      .select('id').single();
    assert.equal(made.error, null);
    const token = await tokenOf(owner);
    const answers = [
      await fetch(`${b.url}/rest/v1/messages?select=body&id=eq.${made.data!.id}`, { headers: headersOf(token) }),
      await fetch(`${b.url}/rest/v1/rpc/search_messages`, { method: 'POST', headers: headersOf(token),
        body: JSON.stringify({ p_family_id: ids.space, p_query: 'brûlée' }) }),
      await fetch(`${b.url}/rest/v1/nope`, { headers: headersOf(token) }),
    ];
    for (const r of answers) {
      const bytes = Buffer.from(await r.arrayBuffer());
      assert.equal(r.headers.get('transfer-encoding'), null);
      assert.equal(Number(r.headers.get('content-length')), bytes.length);
      assert.equal(r.headers.get('access-control-allow-origin'), '*');
      assert.match(r.headers.get('access-control-expose-headers')!, /Content-Range/);
      assert.equal(r.headers.get('access-control-allow-headers'), null);
    }
    assert.equal(answers[0].status, 200);
    const [read, found] = [JSON.parse(await (await fetch(answers[0].url, { headers: headersOf(token) })).text()),
      (await owner.rpc('search_messages', { p_family_id: ids.space, p_query: 'brûlée' })).data];
    assert.deepEqual(read, [{ body }]);
    assert.equal(found?.[0]?.message_id, made.data!.id);
    assert.equal(answers[2].status, 404);
  });

  test('a caller\'s role, claims and time limit end with their statement, also when it failed', async () => {
    // A pool of one connection: every statement below runs on the same connection.
    const pool = openPool({ ...loadConfig(), db_statement_timeout_ms: 200 }, 'vell_test_rest', 1);
    const person = { sub: ids.member, role: 'authenticated' };
    const left = async () => (await pool.query<{ who: string; claims: string; limit: string }>(
      "select current_user as who, coalesce(current_setting('request.jwt.claims', true), '') as claims, current_setting('statement_timeout') as limit")).rows[0];
    const before = await left();
    try {
      const cases: { name: string; sql: string; error?: string; rows?: unknown[] }[] = [
        { name: 'an answer', sql: "select current_user::text as who, auth.uid() as uid", rows: [{ who: 'authenticated', uid: ids.member }] },
        { name: 'a refusal', sql: 'select public.set_space_role($1, $2, $3)', error: '42501' },
        { name: 'a bad statement', sql: 'select nope from nowhere', error: '42P01' },
        { name: 'a statement cut short', sql: 'select pg_sleep(0.5)', error: '57014' },
      ];
      for (const c of cases) {
        const values = c.sql.includes('$1') ? [ids.space, ids.member, 'admin'] : [];
        const run = queryAs(pool, 'authenticated', person, c.sql, values);
        if (c.error) await assert.rejects(run, (e: { code?: string }) => e.code === c.error, c.name);
        else assert.deepEqual((await run).rows, c.rows, c.name);
        assert.deepEqual(await left(), before, c.name);
      }
    } finally {
      await pool.end();
    }
  });
});
