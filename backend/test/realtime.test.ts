import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import { loadConfig } from '../src/config.ts';
import { signJwt } from '../src/jwt.ts';
import { ids, startBackend, type Backend, type Who } from './harness.ts';

type Binding = { event: string; table: string; filter?: string };
interface Listened { channel: RealtimeChannel; events: Record<string, any>[]; statuses: string[]; who?: Who; marks: string[] }

let b: Backend;
const people: Partial<Record<Who, SupabaseClient>> = {};
const open: { client: SupabaseClient; channel: RealtimeChannel }[] = [];

let ready: Promise<void> | undefined;
before(() => (ready ??= (async () => {
  b = await startBackend('vell_test_realtime');
  for (const who of ['owner', 'member', 'guest', 'outsider'] as Who[]) people[who] = await b.signIn(who);
})()));
let done = false;
after(async () => {
  if (done) return;
  done = true;
  for (const { client } of open) client.realtime.disconnect();
  for (const c of Object.values(people)) c?.realtime.disconnect();
  await b?.stop();
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
async function until(check: () => boolean, ms = 5000): Promise<void> {
  for (const end = Date.now() + ms; !check(); await sleep(20)) if (Date.now() > end) throw new Error('timed out waiting');
}

// A thread each person reads: the barrier's message goes there.
const ownThread: Partial<Record<Who, string>> = { owner: ids.home, member: ids.memberDirect, guest: ids.projects, outsider: ids.elsewhereHome };
const barrierPrefix = 'barrier ';

async function listen(client: SupabaseClient, name: string, bindings: Binding[], timeout?: number, who?: Who): Promise<Listened> {
  for (const old of client.getChannels()) if (old.topic === `realtime:${name}`) await client.removeChannel(old);
  const l: Listened = { channel: client.channel(name), events: [], statuses: [], who, marks: [] };
  const extra = who ? [{ event: 'INSERT', table: 'messages', filter: `conversation_id=eq.${ownThread[who]}` }] : [];
  for (const binding of [...bindings, ...extra]) {
    l.channel.on('postgres_changes' as never, { schema: 'public', ...binding } as never, (p: Record<string, any>) => {
      const body = p.new?.body;
      // Barrier messages are counted apart; the extra binding serves only them.
      if (typeof body === 'string' && body.startsWith(barrierPrefix)) {
        if (!l.marks.includes(body)) l.marks.push(body);
      } else if (binding !== extra[0]) {
        l.events.push(p);
      }
    });
  }
  l.channel.subscribe((status) => l.statuses.push(status), timeout);
  open.push({ client, channel: l.channel });
  await until(() => l.statuses.length > 0);
  return l;
}

// Changes reach each subscriber in the order they were written, so once a message written after
// them has arrived, so has everything before it: what has not come by then is not coming.
let barriers = 0;
async function settled(...ls: Listened[]): Promise<void> {
  const marks = ls.map((l) => `${barrierPrefix}${++barriers}`);
  for (const [i, l] of ls.entries()) await insertMessage(ownThread[l.who!]!, marks[i]);
  await until(() => ls.every((l, i) => l.marks.includes(marks[i])));
}

const svc = () => b.admin();
async function insertMessage(conv: string, body: string): Promise<string> {
  const { data, error } = await svc().from('messages')
    .insert({ conversation_id: conv, sender_kind: 'system', kind: 'text', body }).select('id').single();
  assert.equal(error, null);
  return data!.id;
}
const bodies = (l: Listened) => l.events.map((e) => `${e.eventType}:${e.new?.body ?? e.old?.id ?? ''}`);

describe('what each subscriber receives', () => {
  const familyBindings = [{ event: '*', table: 'conversations' }, { event: 'INSERT', table: 'messages' },
    { event: '*', table: 'conversation_members' }];

  test('family: the messages of the threads one may read, nothing of another space', async () => {
    const ls: Record<string, Listened> = Object.fromEntries(await Promise.all((['owner', 'guest', 'outsider'] as Who[])
      .map(async (w) => [w, await listen(people[w]!, 'family', familyBindings, undefined, w)] as const)));
    for (const l of Object.values(ls)) assert.deepEqual(l.statuses, ['SUBSCRIBED']);
    await insertMessage(ids.home, 'in the common thread');
    await insertMessage(ids.projects, 'in projects');
    await insertMessage(ids.elsewhereHome, 'elsewhere');
    await insertMessage(ids.projects, 'last');
    await svc().from('conversations').update({ title: 'Projects renamed' }).eq('id', ids.projects);
    const renamed = (l: Listened) => l.events.some((e) => e.table === 'conversations' && e.new.title === 'Projects renamed');
    await until(() => renamed(ls.owner) && renamed(ls.guest) && ls.outsider.events.length >= 1);
    await settled(ls.owner, ls.guest, ls.outsider);
    // Threads changed (their latest time, a title): each sees the threads it may read, with the old row.
    const threads = (l: Listened) => new Set(l.events.filter((e) => e.table === 'conversations').map((e) => e.new.id));
    assert.deepEqual(threads(ls.owner), new Set([ids.home, ids.projects]));
    assert.deepEqual(threads(ls.guest), new Set([ids.projects]));
    assert.deepEqual(threads(ls.outsider), new Set([ids.elsewhereHome]));
    const rename = ls.guest.events.find((e) => e.table === 'conversations' && e.new.title === 'Projects renamed')!;
    assert.equal(rename.old.title, 'Projects');
    const inserts = (l: Listened) => l.events.filter((e) => e.table === 'messages').map((e) => e.new.body as string);
    assert.deepEqual(inserts(ls.owner), ['in the common thread', 'in projects', 'last']);
    assert.deepEqual(inserts(ls.guest), ['in projects', 'last']);
    assert.deepEqual(inserts(ls.outsider), ['elsewhere']);
    const e = ls.owner.events.find((x) => x.table === 'messages')!;
    assert.equal(e.schema, 'public');
    assert.match(e.commit_timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+Z$/);
    assert.deepEqual(e.new.attachment_ids, []);
  });

  test('family: deletions reach who could read the row just before it went', async () => {
    const [owner, guest, outsider] = await Promise.all((['owner', 'guest', 'outsider'] as Who[])
      .map((w) => listen(people[w]!, 'family', familyBindings, undefined, w)));
    const made = await svc().from('conversations').insert({ family_id: ids.space, kind: 'group', title: 'Short-lived',
      created_by: ids.owner }).select('id').single();
    const thread = made.data!.id as string;
    await svc().from('conversation_members').insert({ conversation_id: thread, member_kind: 'human', member_id: ids.guest });
    await svc().from('conversation_members').delete().eq('conversation_id', thread).eq('member_id', ids.guest);
    await svc().from('conversations').delete().eq('id', thread);
    const deletes = (l: Listened) => l.events.filter((e) => e.eventType === 'DELETE').map((e) => `${e.table}:${JSON.stringify(e.old)}`);
    const membership = `conversation_members:${JSON.stringify({ conversation_id: thread, member_kind: 'human', member_id: ids.guest })}`;
    const gone = `conversations:${JSON.stringify({ id: thread })}`;
    await until(() => deletes(owner).includes(gone) && deletes(guest).includes(membership));
    await settled(owner, guest, outsider);
    assert.deepEqual(deletes(guest), [membership]); // the guest's own removal, then nothing of the thread
    assert.ok(deletes(owner).includes(membership));
    assert.deepEqual(deletes(outsider), []);
  });

  test('one judgement serves many: two channels of one person, a reader removed mid-stream, a non-reader', async () => {
    const binding = [{ event: 'INSERT', table: 'messages', filter: `conversation_id=eq.${ids.projects}` }];
    const [member, memberAgain, owner, outsider] = await Promise.all([
      listen(people.member!, 'projects-a', binding, undefined, 'member'), listen(people.member!, 'projects-b', binding, undefined, 'member'),
      listen(people.owner!, 'projects-a', binding, undefined, 'owner'), listen(people.outsider!, 'projects-a', binding, undefined, 'outsider')]);
    const got = (l: Listened) => l.events.map((e) => e.new.body as string);
    await Promise.all(['first', 'second'].map((body) => insertMessage(ids.projects, body)));
    await until(() => [member, memberAgain, owner].every((l) => l.events.length === 2));
    await svc().from('conversation_members').delete().eq('conversation_id', ids.projects).eq('member_id', ids.member);
    try {
      await insertMessage(ids.projects, 'after the removal');
      await until(() => got(owner).includes('after the removal'));
      await settled(member, memberAgain, owner, outsider);
      assert.deepEqual(got(member).sort(), ['first', 'second']);
      assert.deepEqual(got(memberAgain).sort(), ['first', 'second']);
      assert.deepEqual(got(owner).sort(), ['after the removal', 'first', 'second']);
      assert.deepEqual(got(outsider), []);
    } finally {
      await svc().from('conversation_members').insert({ conversation_id: ids.projects, member_kind: 'human', member_id: ids.member });
    }
  });

  test('thread: the filter holds, an update carries the old row, deletes carry keys only and only for readers', async () => {
    const bindings = [
      { event: 'INSERT', table: 'messages', filter: `conversation_id=eq.${ids.home}` },
      { event: 'UPDATE', table: 'messages', filter: `conversation_id=eq.${ids.home}` },
      { event: 'DELETE', table: 'messages' },
      { event: 'INSERT', table: 'reactions' }, { event: 'DELETE', table: 'reactions' },
    ];
    const member = await listen(people.member!, `thread:${ids.home}`, bindings, undefined, 'member');
    const guest = await listen(people.guest!, `thread:${ids.home}`, bindings, undefined, 'guest'); // groups only: not the common thread
    const elsewhere = await insertMessage(ids.projects, 'not this thread');
    const mine = await insertMessage(ids.home, 'first');
    await svc().from('messages').update({ body: 'edited' }).eq('id', mine);
    await svc().from('reactions').insert({ message_id: mine, member_kind: 'human', member_id: ids.owner, emoji: '🎉' });
    // An insert is judged as it stands when the gateway reaches it: the message must still be there.
    await until(() => member.events.some((e) => e.table === 'reactions' && e.eventType === 'INSERT'));
    await svc().from('reactions').delete().eq('message_id', mine);
    await svc().from('messages').delete().eq('id', elsewhere);
    await svc().from('messages').delete().eq('id', mine);
    await until(() => member.events.length >= 6 && guest.events.length >= 1);
    await settled(member, guest);
    assert.deepEqual(member.events.map((e) => `${e.table}:${e.eventType}`),
      ['messages:INSERT', 'messages:UPDATE', 'reactions:INSERT', 'reactions:DELETE', 'messages:DELETE', 'messages:DELETE']);
    const [, update, , reactionGone, otherGone, gone] = member.events;
    assert.deepEqual(otherGone.old, { id: elsewhere }); // a delete binding without filter: every thread one reads
    assert.equal(update.new.body, 'edited');
    assert.equal(update.old.body, 'first');
    assert.deepEqual(reactionGone.old, { message_id: mine, member_kind: 'human', member_id: ids.owner, emoji: '🎉' });
    assert.deepEqual(gone.old, { id: mine });
    assert.deepEqual(guest.events.map((e) => `${e.table}:${e.eventType}`), ['messages:DELETE']);
    assert.deepEqual(guest.events[0].old, { id: elsewhere });
  });

  test('message-favourites: one person\'s unfavouring reaches only that person', async () => {
    const owner = await listen(people.owner!, 'message-favourites', [{ event: '*', table: 'message_favourites' }], undefined, 'owner');
    const member = await listen(people.member!, 'message-favourites', [{ event: '*', table: 'message_favourites' }], undefined, 'member');
    for (const c of [people.owner!, people.member!]) {
      assert.equal((await c.from('message_favourites').insert({ message_id: ids.welcome })).error, null);
    }
    assert.equal((await people.member!.from('message_favourites').delete().eq('message_id', ids.welcome)).error, null);
    await until(() => member.events.length >= 2);
    await settled(owner, member);
    assert.deepEqual(owner.events.map((e) => e.eventType), ['INSERT']);
    assert.deepEqual(member.events.map((e) => e.eventType), ['INSERT', 'DELETE']);
    assert.deepEqual(member.events[1].old, { account_id: ids.member, message_id: ids.welcome });
  });

  // The channels of jobs, notifications and supervision: the same changes happen in the
  // owner's space and in the outsider's; each sees exactly its own space's share.
  const J = 'runner_jobs', W = 'agent_watches', M = 'messages', MM = 'message_moves';
  const jobChannels: { name: string; bindings: Binding[]; owner: string[]; outsider: string[] }[] = [
    { name: `feed-jobs:${ids.home}:1`, bindings: [{ event: '*', table: J }],
      owner: [`${J}:INSERT`, `${J}:UPDATE`], outsider: [`${J}:INSERT`, `${J}:UPDATE`] },
    { name: 'agent-notifications', bindings: [{ event: 'UPDATE', table: J }, { event: 'INSERT', table: M }],
      owner: [`${M}:INSERT`, `${J}:UPDATE`], outsider: [`${M}:INSERT`, `${J}:UPDATE`] },
    { name: 'page-windows', bindings: [{ event: 'UPDATE', table: J }], owner: [`${J}:UPDATE`], outsider: [`${J}:UPDATE`] },
    { name: 'supervision', bindings: [{ event: 'INSERT', table: M }], owner: [`${M}:INSERT`], outsider: [`${M}:INSERT`] },
    { name: `thread:${ids.home}`, bindings: [{ event: '*', table: J, filter: `conversation_id=eq.${ids.home}` },
      { event: '*', table: W, filter: `conversation_id=eq.${ids.home}` },
      { event: 'INSERT', table: MM, filter: `from_conversation_id=eq.${ids.home}` }],
      owner: [`${J}:INSERT`, `${J}:UPDATE`, `${W}:INSERT`, `${MM}:INSERT`], outsider: [] },
  ];
  for (const c of jobChannels) {
    test(`${c.name}: exactly the changes of one's own space`, async () => {
      const owner = await listen(people.owner!, c.name, c.bindings, undefined, 'owner');
      const outsider = await listen(people.outsider!, c.name, c.bindings, undefined, 'outsider');
      const here = await insertMessage(ids.home, `here ${c.name}`);
      const there = await insertMessage(ids.elsewhereHome, `there ${c.name}`);
      for (const [m, conv, agent] of [[here, ids.home, ids.ada], [there, ids.elsewhereHome, ids.zed]]) {
        const job = await svc().from(J).insert({ message_id: m, conversation_id: conv, agent_id: agent }).select('id').single();
        await svc().from(J).update({ status: 'running', activity: 'reading' }).eq('id', job.data!.id);
      }
      await svc().from(W).insert({ family_id: ids.space, agent_id: ids.ada, conversation_id: ids.home, what: 'w' });
      await svc().from(M).update({ conversation_id: ids.projects }).eq('id', here);
      await until(() => owner.events.length >= c.owner.length && outsider.events.length >= c.outsider.length);
      await settled(owner, outsider);
      const seen = (l: Listened) => l.events.map((e) => `${e.table}:${e.eventType}`);
      assert.deepEqual(seen(owner), c.owner);
      assert.deepEqual(seen(outsider), c.outsider);
      for (const e of owner.events) assert.notEqual(e.new.conversation_id ?? e.new.from_conversation_id, ids.elsewhereHome);
      for (const e of outsider.events) assert.equal(e.new.conversation_id, ids.elsewhereHome);
    });
  }
});

test('judging rows as other people is the realtime service\'s alone', async () => {
  const config = loadConfig();
  const db = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_realtime',
    user: 'authenticator', password: config.secrets.db_authenticator_password });
  await db.connect();
  const cases: [string, string, string][] = [
    ['anon', JSON.stringify([{ role: 'service_role', claims: {} }]), '42501'],
    ['authenticated', JSON.stringify([{ role: 'service_role', claims: {} }]), '42501'],
    ['service_role', JSON.stringify([{ role: 'postgres', claims: {} }]), '22023'],
    ['service_role', JSON.stringify([{ claims: { sub: ids.owner } }]), '22023'],
  ];
  try {
    for (const [role, subscribers, code] of cases) {
      await db.query('begin');
      await db.query("select set_config('role', $1, true)", [role]);
      const failed = await db.query("select * from realtime.visible_rows('messages', $1::jsonb, '[]')", [subscribers])
        .then(() => 'answered', (err) => err.code);
      await db.query('rollback');
      assert.equal(failed, code, `${role} asking for ${subscribers}`);
    }
  } finally {
    await db.end();
  }
});

// The rows of each table put to one share of subscribers, once as the share comes and once with a
// subscriber whose check fails in its middle (then every subscriber is judged again on its own).
const judged: { table: string; rows: string[]; note: string }[] = [
  // A plain message, a reply draft (owners only), a direct thread's message and another space's.
  { table: 'messages', rows: [ids.welcome, ids.replyDraft, ids.privateWord, ids.elsewhereMessage], note: 'threads and owned threads' },
  // The space's threads (the owner's direct thread with an agent, the group the guest sees) and another space's home.
  { table: 'conversations', rows: [ids.home, ids.projects, ids.adaDirect, ids.memberDirect, ids.sales, ids.elsewhereHome], note: 'spaces and threads' },
];
for (const { table, rows: chosen, note } of judged) {
  test(`one share judging ${table} (${note}): each subscriber sees what their own reads show; a failing check and a gone account cost only their own`, async () => {
    const config = loadConfig();
    const db = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_realtime',
      user: 'authenticator', password: config.secrets.db_authenticator_password });
    await db.connect();
    const readers: Who[] = ['owner', 'member', 'guest', 'outsider'];
    const expected = new Map<string, string[]>();
    for (const who of readers) {
      const { data, error } = await people[who]!.from(table).select('id').in('id', chosen);
      assert.equal(error, null);
      expected.set(who, chosen.filter((id) => data!.some((r) => r.id === id)));
    }
    // The rows tell the people apart, so a subscriber judged with another's sets would show.
    assert.equal(new Set(readers.map((w) => expected.get(w)!.join())).size, readers.length, `${table}: the rows tell the people apart`);
    const auth = (sub: string) => ({ role: 'authenticated', claims: { sub, role: 'authenticated' } });
    const everyone: [string, { role: string; claims: object }, string[] | 'failed' | 'gone'][] = [
      ['owner', auth(ids.owner), expected.get('owner')!],
      ['member', auth(ids.member), expected.get('member')!],
      ['a token whose subject is no account id', auth('not-an-id'), 'failed'],
      ['guest', auth(ids.guest), expected.get('guest')!],
      ['a deleted account', auth('00000000-0000-4000-8000-0000000000ff'), 'gone'],
      ['outsider', auth(ids.outsider), expected.get('outsider')!],
      ['the service', { role: 'service_role', claims: {} }, chosen],
      ['anonymous', { role: 'anon', claims: {} }, []],
    ];
    try {
      for (const share of [everyone.filter(([, , want]) => want !== 'failed'), everyone]) {
        await db.query('begin');
        await db.query("select set_config('role', 'service_role', true)");
        const rows = (await db.query(`select jsonb_agg(to_jsonb(t) order by array_position($1::uuid[], t.id)) as rows from public.${table} t where t.id = any ($1)`,
          [chosen])).rows[0].rows;
        const answer = await db.query('select subscriber, ord, outcome from realtime.visible_rows($1, $2::jsonb, $3::jsonb)',
          [table, JSON.stringify(share.map(([, s]) => s)), JSON.stringify(rows)]);
        const after = await db.query("select current_user as role");
        await db.query('rollback');
        share.forEach(([name, , want], at) => {
          const mine = answer.rows.filter((r) => r.subscriber === at + 1);
          const what = `${table}, ${name}, in a share of ${share.length}`;
          if (want === 'failed' || want === 'gone') {
            assert.equal(mine.length, 1, what);
            assert.equal(mine[0].ord, null, what);
            assert.match(mine[0].outcome, want === 'gone' ? /^gone$/ : /^failed: /, what);
          } else {
            assert.ok(mine.every((r) => r.outcome === 'visible'), what);
            assert.deepEqual(mine.map((r) => chosen[r.ord - 1]).sort(), [...want].sort(), what);
          }
        });
        assert.equal(after.rows[0].role, 'service_role', 'the caller is itself again afterwards');
      }
    } finally {
      await db.end();
    }
  });
}

describe('the subscription lifecycle', () => {
  test('a dropped socket rejoins with a second SUBSCRIBED and delivers again', async () => {
    const l = await listen(people.member!, 'family', [{ event: 'INSERT', table: 'messages' }]);
    const r = await fetch(`${b.url}/realtime/v1/faults`, { method: 'POST',
      headers: { apikey: b.service, Authorization: `Bearer ${b.service}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ drop_sockets: true }) });
    assert.equal(r.status, 200);
    await until(() => l.statuses.filter((s) => s === 'SUBSCRIBED').length === 2, 15000);
    await insertMessage(ids.memberDirect, 'after the rejoin');
    await until(() => l.events.some((e) => e.new.body === 'after the rejoin'));
  });

  test('a lost database listener comes back and delivers what was written meanwhile', async () => {
    const l = await listen(people.member!, 'family', [{ event: 'INSERT', table: 'messages' }]);
    const config = loadConfig();
    const admin = new pg.Client({ host: config.db_host, port: config.db_port, database: 'vell_test_realtime',
      user: 'postgres', password: config.secrets.db_superuser_password });
    await admin.connect();
    try {
      await admin.query("select pg_terminate_backend(pid) from pg_stat_activity where application_name = 'vell-realtime' and datname = current_database()");
      await insertMessage(ids.memberDirect, 'written while the listener was away');
      await until(() => l.events.some((e) => e.new.body === 'written while the listener was away'), 8000);
      await insertMessage(ids.memberDirect, 'written after it came back');
      await until(() => l.events.some((e) => e.new.body === 'written after it came back'), 8000);
      assert.equal(l.events.filter((e) => e.new.body === 'written while the listener was away').length, 1);
    } finally {
      await admin.end();
    }
  });

  test('a bad token or one that cannot read a bound table gives CHANNEL_ERROR; a join left unanswered gives TIMED_OUT', async () => {
    const bad = b.client();
    bad.realtime.setAuth('not.a.token');
    const refused = await listen(bad, 'family', [{ event: 'INSERT', table: 'messages' }]);
    assert.equal(refused.statuses[0], 'CHANNEL_ERROR');
    const unknown = await listen(people.owner!, 'family-x', [{ event: 'INSERT', table: 'no_such_table' }]);
    assert.equal(unknown.statuses[0], 'CHANNEL_ERROR');
    // The anonymous key may not read messages at all: the join is refused, not each change.
    const anonymous = b.client();
    const unreadable = await listen(anonymous, 'family-anon', [{ event: 'INSERT', table: 'messages' }]);
    assert.equal(unreadable.statuses[0], 'CHANNEL_ERROR');
    anonymous.realtime.disconnect();
    const fault = (on: boolean) => fetch(`${b.url}/realtime/v1/faults`, { method: 'POST',
      headers: { apikey: b.service, Authorization: `Bearer ${b.service}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ suppress_join_replies: on }) });
    await fault(true);
    try {
      const silent = await listen(people.guest!, 'supervision', [{ event: 'INSERT', table: 'messages' }], 500);
      assert.equal(silent.statuses[0], 'TIMED_OUT');
    } finally {
      await fault(false);
    }
    bad.realtime.disconnect();
  });

  test('an expired token stops delivery and an access_token push resumes it', async () => {
    const secret = loadConfig().secrets.jwt_secret;
    const expiry = (life: number) => Math.floor(Date.now() / 1000) + life;
    const token = (exp: number) => signJwt({ sub: ids.member, role: 'authenticated', aud: 'authenticated', exp }, secret);
    const client = b.client();
    const shortExp = expiry(2);
    await client.realtime.setAuth(token(shortExp));
    const l = await listen(client, 'family', [{ event: 'INSERT', table: 'messages' }]);
    // The owner reads the same thread with a valid token: once a change reached the owner, the
    // member's channel was judged for it too.
    const witness = await listen(people.owner!, 'family', [{ event: 'INSERT', table: 'messages', filter: `conversation_id=eq.${ids.home}` }]);
    assert.deepEqual(l.statuses, ['SUBSCRIBED']);
    await insertMessage(ids.home, 'while valid');
    await until(() => l.events.length === 1);
    await sleep(Math.max(0, shortExp * 1000 + 50 - Date.now())); // until the token has expired
    await insertMessage(ids.home, 'while expired');
    await until(() => witness.events.some((e) => e.new.body === 'while expired'));
    await client.realtime.setAuth(token(expiry(3600)));
    // The new token takes effect when the gateway has read it: write until one change arrives.
    const resumed = () => l.events.some((e) => e.new.body.startsWith('after the new token'));
    for (let i = 0; !resumed(); i++) {
      assert.ok(i < 50, 'delivery did not resume');
      await insertMessage(ids.home, `after the new token ${i}`);
      await until(resumed, 200).catch(() => {});
    }
    const bodies = l.events.map((e) => e.new.body as string);
    assert.equal(bodies[0], 'while valid');
    assert.ok(!bodies.includes('while expired'));
    assert.ok(bodies.slice(1).every((body) => body.startsWith('after the new token')));
    await client.removeChannel(l.channel);
    client.realtime.disconnect();
  });

  test('a burst of inserts arrives complete and in order', async () => {
    const l = await listen(people.owner!, 'supervision', [{ event: 'INSERT', table: 'messages' }]);
    const n = 300;
    const rows = Array.from({ length: n }, (_, i) => ({ conversation_id: ids.projects, sender_kind: 'system', kind: 'text', body: `burst ${i}` }));
    for (let i = 0; i < n; i += 30) {
      await Promise.all([svc().from('messages').insert(rows.slice(i, i + 15)),
        svc().from('messages').insert(rows.slice(i + 15, i + 30))]);
    }
    await until(() => l.events.filter((e) => e.new.body.startsWith('burst')).length === n, 20000);
    const got = l.events.map((e) => e.new.body).filter((x: string) => x.startsWith('burst'));
    // Two inserts run at once per round; within each insert, and between rounds, order holds.
    const order = got.map((x: string) => Number(x.slice(6)));
    for (let i = 1; i < order.length; i++) {
      const a = order[i - 1], c = order[i];
      if (Math.floor(a / 30) !== Math.floor(c / 30)) assert.ok(c > a, `round order at ${i}`);
      if (Math.floor(a / 15) === Math.floor(c / 15)) assert.equal(c, a + 1, `row order at ${i}`);
    }
    assert.equal(new Set(order).size, n);
  });
});
