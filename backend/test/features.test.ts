import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { ids, startBackend, type Backend } from './harness.ts';

// A back end of an older age: none of the newer features.
const newer = ['600', '610', '620', '630', '640', '650', '660', '670', '680', '690'];
let b: Backend;
let owner: SupabaseClient;
before(async () => {
  b = await startBackend('vell_test_older', { without: newer });
  owner = await b.signIn('owner');
});
after(async () => { await b?.stop(); });

describe('an older back end answers with the missing-feature codes', () => {
  const cases: [string, () => PromiseLike<{ error: { code?: string } | null }>, string][] = [
    ['a message insert with handed_to', () => owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.owner, kind: 'text', body: 'over to you', handed_to: [ids.ada] }), 'PGRST204'],
    ['a forwarded copy with forwarded_from', () => owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human',
      sender_id: ids.owner, kind: 'text', body: 'copy', forwarded_from: ids.welcome }).select('id,conversation_id'), 'PGRST204'],
    ['the suggestions table', () => owner.from('suggested_actions').select('id,prompt,signal_type,status')
      .eq('conversation_id', ids.home).eq('status', 'active'), 'PGRST205'],
    ['the tag list with kind', () => owner.from('tags').select('id, name, renamed_name, slug, message_count, last_message_at, pinned, hidden, kind')
      .eq('family_id', ids.space).order('message_count', { ascending: false }).limit(5000), '42703'],
    ['the pinned probe', () => owner.from('tags').select('pinned').eq('family_id', ids.space).limit(1), '42703'],
    ['one tag with confidentiality', () => owner.from('tags').select('id, name, confidentiality').eq('id', ids.invoices).maybeSingle(), '42703'],
    ['tag objects', () => owner.from('tag_objects').select('tag_id').eq('family_id', ids.space), 'PGRST205'],
    ['tag_feed', () => owner.rpc('tag_feed', { p_family_id: ids.space, p_tag_ids: [ids.invoices], p_before: null, p_before_id: null, p_limit: 50 }), 'PGRST202'],
    ['tag_cards', () => owner.rpc('tag_cards', { p_family_id: ids.space, p_tag_ids: [], p_before: null, p_before_key: null, p_limit: 50 }), 'PGRST202'],
    ['thread_tags', () => owner.rpc('thread_tags', { p_conversation_id: ids.home, p_limit: 20 }), 'PGRST202'],
    ['is_space_admin', () => owner.rpc('is_space_admin', { p_family_id: ids.space }), 'PGRST202'],
    ['space rules', () => owner.from('space_rules').select('*').eq('family_id', ids.space).eq('active', true), 'PGRST205'],
    ['agent_tools', () => owner.rpc('agent_tools', { p_agent_id: ids.ada }), 'PGRST202'],
    ['a group\'s confidentiality', () => owner.from('conversations').update({ confidentiality: 'confidential' }).eq('id', ids.projects), 'PGRST204'],
    ['the relay status', () => owner.rpc('tamo_relay_status'), 'PGRST202'],
  ];
  for (const [name, call, code] of cases) {
    test(name, async () => {
      const { error } = await call();
      assert.equal(error?.code, code);
    });
  }

  test('the retry without the newer column succeeds, and list_tags rows carry no pinned', async () => {
    const retry = await owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: 'over to you' });
    assert.equal(retry.error, null);
    const { data, error } = await owner.rpc('list_tags', { p_family_id: ids.space, p_limit: 40 });
    assert.equal(error, null);
    assert.ok(data.length > 0 && !('pinned' in data[0]));
  });

  test('a procedure with an argument it does not take is PGRST202', async () => {
    const { error } = await owner.rpc('search_messages', { p_family_id: ids.space, p_tag_id: null, p_query: 'x', p_limit: 100, p_unknown: true });
    assert.equal(error?.code, 'PGRST202');
  });
});

describe('errors raised inside the database keep their codes', () => {
  test('a procedure calling a missing function answers 42883, a missing table 42P01', async () => {
    const pg = (await import('pg')).default;
    const { loadConfig } = await import('../src/config.ts');
    const config = loadConfig();
    const c = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_older', user: 'postgres', password: config.secrets.db_superuser_password });
    await c.connect();
    await c.query(`create function public.uses_missing_function() returns integer language plpgsql as $$ begin return app.gone(); end $$;
      create function public.uses_missing_table() returns integer language plpgsql as $$ begin return (select count(*) from public.gone); end $$;
      grant execute on function public.uses_missing_function(), public.uses_missing_table() to authenticated;
      notify vell_schema`);
    await c.end();
    // The gateway reloads its schema on the notification; until then the procedure is unknown.
    let fn = await owner.rpc('uses_missing_function');
    for (const end = Date.now() + 5000; fn.error?.code === 'PGRST202' && Date.now() < end;) {
      await new Promise((r) => setTimeout(r, 20));
      fn = await owner.rpc('uses_missing_function');
    }
    assert.equal(fn.error?.code, '42883');
    const table = await owner.rpc('uses_missing_table');
    assert.equal(table.error?.code, '42P01');
    const status = await fetch(`${b.url}/rest/v1/rpc/uses_missing_table`, { method: 'POST', headers: {
      apikey: b.anon, Authorization: `Bearer ${(await owner.auth.getSession()).data.session!.access_token}` } });
    assert.equal(status.status, 404);
  });
});
