// A person's direct thread after the owner archived it: never answered archived, the owner's
// archive kept for everyone else, one thread made however many calls arrive at once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { ids, startBackend, type Backend } from './harness.ts';

const DATABASE = 'vell_test_direct_threads';

let b: Backend;
let owner: SupabaseClient;
let admin: SupabaseClient;
let member: SupabaseClient;
before(async () => {
  b = await startBackend(DATABASE);
  owner = await b.signIn('owner');
  admin = await b.signIn('admin');
  member = await b.signIn('member');
});
after(async () => { await b?.stop(); });

async function ok<T>(q: PromiseLike<{ data: T; error: { message: string } | null }>): Promise<T> {
  const { data, error } = await q;
  assert.equal(error, null, error?.message);
  return data;
}

const open = (who: SupabaseClient, account: string, create?: boolean) =>
  ok<string | null>(who.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: account, ...(create === undefined ? {} : { p_create: create }) }));

async function thread(who: SupabaseClient, id: string) {
  return ok(who.from('conversations').select('id, kind, archived_at, created_by').eq('id', id).maybeSingle());
}

async function humans(who: SupabaseClient, id: string): Promise<string[]> {
  const rows = await ok(who.from('conversation_members').select('member_kind, member_id').eq('conversation_id', id));
  return (rows as { member_kind: string; member_id: string }[]).map((r) => `${r.member_kind}:${r.member_id}`).sort();
}

describe('open_person_thread with an archived direct thread', () => {
  test('a person other than the owner gets a new thread; the owner\'s archive stays', async () => {
    assert.equal(await open(member, ids.owner), ids.memberDirect);
    await ok(owner.rpc('archive_conversation', { p_conversation_id: ids.memberDirect }));

    // The test alone still answers without error (permission), and offers no archived thread.
    assert.equal(await open(member, ids.owner, false), null);

    const made = await open(member, ids.owner);
    assert.ok(made && made !== ids.memberDirect, 'a new direct thread');
    const row = await thread(member, made);
    assert.equal(row?.kind, 'direct');
    assert.equal(row?.archived_at, null);
    assert.deepEqual(await humans(member, made), [`human:${ids.member}`, `human:${ids.owner}`].sort());
    assert.ok((await thread(owner, ids.memberDirect))?.archived_at, 'the archived thread stays archived');

    // From now on both sides reach the new one.
    assert.equal(await open(member, ids.owner), made);
    assert.equal(await open(member, ids.owner, false), made);
    assert.equal(await open(owner, ids.member), made);
    const direct = await ok(owner.from('conversations').select('id').eq('kind', 'direct').is('title', null).is('archived_at', null));
    assert.ok((direct as { id: string }[]).some((t) => t.id === made));
  });

  test('a second call waits for the first one\'s thread instead of making another', async () => {
    // Two sessions of the same person, the first holding its transaction open after making
    // the thread: the second must answer that thread once the first commits.
    const config = loadConfig();
    const session = async () => {
      const c = new pg.Client({ host: config.db_host, port: config.db_port, database: DATABASE, user: 'postgres', password: config.secrets.db_superuser_password });
      await c.connect();
      await c.query('begin');
      await c.query('set local role authenticated');
      await c.query(`select set_config('request.jwt.claims', $1, true)`, [JSON.stringify({ sub: ids.admin, role: 'authenticated' })]);
      return c;
    };
    const call = `select public.open_person_thread('${ids.space}', '${ids.owner}') as id`;
    const first = await session();
    const second = await session();
    try {
      const made = (await first.query(call)).rows[0].id as string;
      const waiting = second.query(call);
      await new Promise((resolve) => setTimeout(resolve, 200));
      await first.query('commit');
      const answered = (await waiting).rows[0].id as string;
      await second.query('commit');
      assert.equal(answered, made);
    } finally {
      await first.end();
      await second.end();
    }
  });

  test('calls arriving together make one thread, and the owner brings an archived one back', async () => {
    const answers = await Promise.all(Array.from({ length: 6 }, () => open(admin, ids.owner)));
    assert.equal(new Set(answers).size, 1, `one thread for six calls: ${answers.join(', ')}`);
    const id = answers[0]!;

    await ok(owner.rpc('archive_conversation', { p_conversation_id: id }));
    assert.equal(await open(owner, ids.admin), id, 'the owner gets the archived one back');
    assert.equal((await thread(owner, id))?.archived_at, null);
    assert.equal(await open(admin, ids.owner), id);
  });

  test('the refusals stay as they were', async () => {
    // [caller, person, what the refusal says]
    const cases: [SupabaseClient, string, RegExp][] = [
      [member, ids.member, /yourself/],
      [member, ids.admin, /only with the owner/],
      [member, ids.outsider, /not a member of the space/],
    ];
    for (const [who, account, message] of cases) {
      const { data, error } = await who.rpc('open_person_thread', { p_family_id: ids.space, p_account_id: account });
      assert.equal(data, null);
      assert.match(error?.message ?? '', message);
    }
  });
});
