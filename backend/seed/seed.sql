-- A space to work with on a fresh database: its owner, an administrator, a whole-space
-- member, a groups-only member, and someone outside it; agents, threads of every kind,
-- messages and cards of every kind (a go-ahead, an access request, a watch, a page, an artifact,
-- a reply draft, a Studio take), tagged messages and named CRM and Notion objects. Sign in with
-- the addresses below (codes in the outbox).
insert into auth.users (id, email, phone, email_confirmed_at) values
  ('00000000-0000-4000-8000-000000000001', 'owner@vell.test', '32470000001', now()),
  ('00000000-0000-4000-8000-000000000002', 'admin@vell.test', null, now()),
  ('00000000-0000-4000-8000-000000000003', 'member@vell.test', null, now()),
  ('00000000-0000-4000-8000-000000000004', 'guest@vell.test', null, now()),
  ('00000000-0000-4000-8000-000000000005', 'outsider@vell.test', null, now());

-- The seeded people answered the first questionnaire long ago; a new address meets it.
insert into accounts (id, first_name, last_name, questions_closed_at) values
  ('00000000-0000-4000-8000-000000000001', 'Olivia', 'Owner', now()),
  ('00000000-0000-4000-8000-000000000002', 'Adam', 'Admin', now()),
  ('00000000-0000-4000-8000-000000000003', 'Mia', 'Member', now()),
  ('00000000-0000-4000-8000-000000000004', 'Gus', 'Guest', now()),
  ('00000000-0000-4000-8000-000000000005', 'Oscar', 'Outside', now());

insert into families (id, name, owner_id, plan, locale) values
  ('10000000-0000-4000-8000-000000000001', 'Maison Test', '00000000-0000-4000-8000-000000000001', 'medium', 'en-GB'),
  ('10000000-0000-4000-8000-000000000002', 'Elsewhere', '00000000-0000-4000-8000-000000000005', 'free', null);

-- The seed's own common threads stand for the ones each space was born with.
delete from conversations where home;

insert into family_members (family_id, account_id, role, scope) values
  ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000002', 'admin', 'family'),
  ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000003', 'member', 'family'),
  ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000004', 'member', 'groups');

insert into runners (id, family_id, account_id, name, capabilities, last_seen_at) values
  ('30000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '00000000-0000-4000-8000-000000000001', 'olivia-laptop', '{"claude": "2.1"}', now());
insert into runtimes (id, family_id, name, kind, config, runner_id) values
  ('31000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Laptop', 'local_runner',
   '{"provider": "anthropic", "model": "claude", "key_name": "anthropic"}', '30000000-0000-4000-8000-000000000001');

insert into agents (id, family_id, first_name, handle, role, doctrine, keywords, runtime_id) values
  ('20000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Ada', 'ada', 'Bookkeeper',
   'Keep the books tidy.', '{invoices,bank}', '31000000-0000-4000-8000-000000000001'),
  ('20000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Bruno', 'bruno', 'Planner',
   'Plan the week.', '{planning,week}', '31000000-0000-4000-8000-000000000001'),
  ('20000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000002', 'Zed', 'zed', null, null, '{}', null);

insert into agent_memories (agent_id, content, importance) values
  ('20000000-0000-4000-8000-000000000001', 'Invoices go out on the first Monday.', 9);

-- Threads: the common one, a group the guest is in, a direct thread with an agent, one with a
-- person, a public one, the outsider's own, and a group with this week's work.
insert into conversations (id, family_id, kind, title, home, created_by, created_at) values
  ('40000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'group', 'Family', true,
   '00000000-0000-4000-8000-000000000001', now() - interval '10 days'),
  ('40000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'group', 'Projects', false,
   '00000000-0000-4000-8000-000000000001', now() - interval '9 days'),
  ('40000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'direct', 'Ada', false,
   '00000000-0000-4000-8000-000000000001', now() - interval '8 days'),
  ('40000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 'direct', null, false,
   '00000000-0000-4000-8000-000000000001', now() - interval '7 days'),
  ('40000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', 'public', 'Website', false,
   '00000000-0000-4000-8000-000000000001', now() - interval '6 days'),
  ('40000000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000002', 'group', 'Elsewhere talk', true,
   '00000000-0000-4000-8000-000000000005', now() - interval '6 days'),
  ('40000000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001', 'group', 'Sales', false,
   '00000000-0000-4000-8000-000000000001', now() - interval '5 days');

insert into conversation_members (conversation_id, member_kind, member_id, answer_order) values
  ('40000000-0000-4000-8000-000000000002', 'agent', '20000000-0000-4000-8000-000000000002', 1),
  ('40000000-0000-4000-8000-000000000002', 'human', '00000000-0000-4000-8000-000000000004', null),
  ('40000000-0000-4000-8000-000000000003', 'agent', '20000000-0000-4000-8000-000000000001', 1),
  ('40000000-0000-4000-8000-000000000004', 'human', '00000000-0000-4000-8000-000000000003', null),
  ('40000000-0000-4000-8000-000000000005', 'agent', '20000000-0000-4000-8000-000000000001', 1),
  ('40000000-0000-4000-8000-000000000007', 'agent', '20000000-0000-4000-8000-000000000001', 1),
  ('40000000-0000-4000-8000-000000000007', 'agent', '20000000-0000-4000-8000-000000000002', 2);

insert into attachments (id, family_id, bucket, object_path, mime_type, byte_size, duration_sec, created_by) values
  ('50000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'attachments',
   '00000000-0000-4000-8000-000000000001/5a000000-0000-4000-8000-000000000001.webm', 'audio/webm', 12000, 3.5,
   '00000000-0000-4000-8000-000000000001'),
  ('50000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'attachments',
   '00000000-0000-4000-8000-000000000001/5a000000-0000-4000-8000-000000000002.png', 'image/png', 2048, null,
   '00000000-0000-4000-8000-000000000001'),
  ('50000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'attachments',
   '00000000-0000-4000-8000-000000000001/5a000000-0000-4000-8000-000000000003.pdf', 'application/pdf', 40960, null,
   '00000000-0000-4000-8000-000000000001'),
  -- A Studio take: its manifest, and its one part (a row of its own only so that the seed stores the file).
  ('50000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 'attachments',
   '00000000-0000-4000-8000-000000000001/recordings/40000000-0000-4000-8000-000000000007/5b000000-0000-4000-8000-000000000001/manifest.json',
   'application/vnd.vell.recording+json', 24845, 3.5, '00000000-0000-4000-8000-000000000001'),
  ('50000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', 'attachments',
   '00000000-0000-4000-8000-000000000001/recordings/40000000-0000-4000-8000-000000000007/5b000000-0000-4000-8000-000000000001/000000.webm',
   'video/webm', 24845, null, '00000000-0000-4000-8000-000000000001');

-- Tags come first, so the messages below are tagged by what they write.
insert into tags (id, family_id, name, slug) values
  ('70000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'invoices', 'invoice'),
  ('70000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'bank', 'bank');

insert into messages (id, conversation_id, sender_kind, sender_id, kind, body, transcript, card, attachment_ids, created_at) values
  ('60000000-0000-4000-8000-000000000001', '40000000-0000-4000-8000-000000000001', 'human',
   '00000000-0000-4000-8000-000000000001', 'text', 'Welcome to the family thread #invoices', null, null, '{}',
   '2026-12-01T09:00:00Z'),
  ('60000000-0000-4000-8000-000000000002', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000001', 'text', 'Hello, I keep the invoices.', null, null, '{}',
   '2026-12-01T09:01:00Z'),
  ('60000000-0000-4000-8000-000000000003', '40000000-0000-4000-8000-000000000001', 'human',
   '00000000-0000-4000-8000-000000000001', 'audio', null, 'a voice note about the invoices', null,
   '{50000000-0000-4000-8000-000000000001}', '2026-12-01T09:02:00Z'),
  ('60000000-0000-4000-8000-000000000004', '40000000-0000-4000-8000-000000000001', 'human',
   '00000000-0000-4000-8000-000000000001', 'image', null, null, null,
   '{50000000-0000-4000-8000-000000000002}', '2026-12-01T09:03:00Z'),
  ('60000000-0000-4000-8000-000000000005', '40000000-0000-4000-8000-000000000001', 'human',
   '00000000-0000-4000-8000-000000000001', 'file', 'statement.pdf', null, null,
   '{50000000-0000-4000-8000-000000000003}', '2026-12-01T09:04:00Z'),
  ('60000000-0000-4000-8000-000000000006', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000001', 'card', 'Shall I send the December invoices?', null,
   '{"title": "Send the December invoices", "proposal": true}', '{}', '2026-12-01T09:05:00Z'),
  ('60000000-0000-4000-8000-000000000007', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000001', 'card', 'May I read the messages tagged invoices?', null,
   '{"grant": {"kind": "tag", "target": "70000000-0000-4000-8000-000000000001", "mode": "read", "label": "invoices"}}',
   '{}', '2026-12-01T09:06:00Z'),
  ('60000000-0000-4000-8000-000000000008', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000001', 'card', 'I will remind you on Monday.', null,
   '{"watch": {"what": "Send the invoices", "at": "2026-12-07T08:00:00Z", "every": "weekly"}, "answer": "watching"}',
   '{}', '2026-12-01T09:07:00Z'),
  ('60000000-0000-4000-8000-000000000009', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'The week plan', null,
   '{"page": {"url": "https://example.com/plan", "title": "Week plan"}}', '{}', '2026-12-01T09:08:00Z'),
  ('60000000-0000-4000-8000-000000000010', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'Draft answer for Mia: the plan is ready.', null,
   '{"kind": "reply_draft", "for": "00000000-0000-4000-8000-000000000003"}', '{}', '2026-12-01T09:09:00Z'),
  ('60000000-0000-4000-8000-000000000011', '40000000-0000-4000-8000-000000000001', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'The deck', null,
   '{"kind": "artifact", "title": "The deck", "media": "image", "attachment_id": "50000000-0000-4000-8000-000000000002"}',
   '{}', '2026-12-01T09:10:00Z'),
  ('60000000-0000-4000-8000-000000000012', '40000000-0000-4000-8000-000000000002', 'human',
   '00000000-0000-4000-8000-000000000004', 'text', 'Projects kick-off with spaces in it', null, null, '{}',
   '2026-12-02T10:00:00Z'),
  ('60000000-0000-4000-8000-000000000013', '40000000-0000-4000-8000-000000000003', 'human',
   '00000000-0000-4000-8000-000000000001', 'text', 'Ada, check the bank statement', null, null, '{}',
   '2026-12-03T10:00:00Z'),
  ('60000000-0000-4000-8000-000000000014', '40000000-0000-4000-8000-000000000004', 'human',
   '00000000-0000-4000-8000-000000000003', 'text', 'Hi Olivia, a private word', null, null, '{}',
   '2026-12-04T10:00:00Z'),
  ('60000000-0000-4000-8000-000000000015', '40000000-0000-4000-8000-000000000005', 'visitor', null, 'text',
   'Hello from the website', null, null, '{}', '2026-12-05T10:00:00Z'),
  ('60000000-0000-4000-8000-000000000016', '40000000-0000-4000-8000-000000000006', 'human',
   '00000000-0000-4000-8000-000000000005', 'text', 'Somewhere else entirely', null, null, '{}',
   '2026-12-05T11:00:00Z');

-- This week in Sales: a quote asked for, with the CRM contact, deal, sale document and segment
-- and the Notion page it names; a go-ahead, a watch, an artifact with an address, an access
-- request and a page card waiting for an answer; a question of Mia's answered by Ada and one
-- whose answer Bruno holds as a draft; a Studio take.
insert into messages (id, conversation_id, sender_kind, sender_id, kind, body, card, reply_to, attachment_ids, created_at) values
  ('60000000-0000-4000-8000-000000000017', '40000000-0000-4000-8000-000000000007', 'human',
   '00000000-0000-4000-8000-000000000001', 'text',
   'Jane from Acme asked for a #quote: https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/contacts/c2000000-0000-4000-8000-000000000001 — the notes are in https://www.notion.so/Quote-notes-0123456789abcdef0123456789abcdef',
   null, null, '{}', now() - interval '3 days'),
  ('60000000-0000-4000-8000-000000000018', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000001', 'card', 'Shall I prepare the quote for Jane Doe?',
   '{"title": "Prepare the quote for Jane Doe", "action": "Prepare a quote of 12 office chairs in Tamo"}',
   '60000000-0000-4000-8000-000000000017', '{}', now() - interval '3 days' + interval '1 minute'),
  ('60000000-0000-4000-8000-000000000019', '40000000-0000-4000-8000-000000000007', 'human',
   '00000000-0000-4000-8000-000000000003', 'text',
   'Where do we stand with the office chairs deal? https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/deals/c4000000-0000-4000-8000-000000000001',
   null, null, '{}', now() - interval '2 days'),
  ('60000000-0000-4000-8000-000000000020', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000001', 'text',
   'The deal is at the proposal stage, and the invoice https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/sales/c5000000-0000-4000-8000-000000000001 is paid.',
   null, '60000000-0000-4000-8000-000000000019', '{}', now() - interval '2 days' + interval '1 minute'),
  ('60000000-0000-4000-8000-000000000021', '40000000-0000-4000-8000-000000000007', 'human',
   '00000000-0000-4000-8000-000000000003', 'text', 'Can you send me the price list? #quote',
   null, null, '{}', now() - interval '1 day'),
  ('60000000-0000-4000-8000-000000000022', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'Here is the price list: the chairs are 350 € each, 12 for 3,900 €.',
   '{"kind": "reply_draft", "for": "00000000-0000-4000-8000-000000000003"}',
   '60000000-0000-4000-8000-000000000021', '{}', now() - interval '1 day' + interval '1 minute'),
  ('60000000-0000-4000-8000-000000000023', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'Shall I check every day whether Jane answered the quote?',
   jsonb_build_object('title', 'Follow the quote', 'watch', jsonb_build_object(
     'what', 'Check whether Jane answered the quote', 'at', to_char(date_trunc('day', now()) + interval '1 day 8 hours',
     'YYYY-MM-DD"T"HH24:MI:SS"Z"'), 'every', '1 day')),
   null, '{}', now() - interval '20 hours'),
  ('60000000-0000-4000-8000-000000000024', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'A demo for Acme',
   '{"kind": "artifact", "title": "Chair configurator demo", "media": "demo", "url": "https://example.com/configurator", "caption": "A first cut for Acme", "action": "Send the demo to Jane Doe", "source": "visual", "made_by": "bruno"}',
   null, '{}', now() - interval '10 hours'),
  ('60000000-0000-4000-8000-000000000025', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000001', 'card', 'May I read Tamo for this space?',
   '{"title": "Read Tamo", "grant": {"kind": "connector", "target": "tamo", "mode": "read"}}',
   null, '{}', now() - interval '8 hours'),
  ('60000000-0000-4000-8000-000000000026', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000002', 'card', 'Acme''s website, for the quote',
   '{"title": "Acme''s website", "page": "https://example.com/acme"}', null, '{}', now() - interval '6 hours'),
  ('60000000-0000-4000-8000-000000000027', '40000000-0000-4000-8000-000000000007', 'human',
   '00000000-0000-4000-8000-000000000001', 'card', '',
   '{"kind": "artifact", "title": "Walkthrough of the quote", "media": "animation", "attachment_id": "50000000-0000-4000-8000-000000000004", "caption": "0:03", "source": "upload", "made_by": "olivia"}',
   null, '{}', now() - interval '4 hours'),
  ('60000000-0000-4000-8000-000000000028', '40000000-0000-4000-8000-000000000007', 'agent',
   '20000000-0000-4000-8000-000000000001', 'text',
   'Jane is in the Newsletter segment: https://app.tamo.test/c/c1000000-0000-4000-8000-000000000001/segments/c3000000-0000-4000-8000-000000000001',
   null, null, '{}', now() - interval '2 hours');

insert into studio_takes (session_id, conversation_id, family_id, account_id, kind, attachment_id, mime_type,
                          recorded_at, ended_at, duration_sec) values
  ('5c000000-0000-4000-8000-000000000001', '40000000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001',
   '00000000-0000-4000-8000-000000000001', 'screen', '50000000-0000-4000-8000-000000000004', 'video/webm',
   now() - interval '4 hours 1 minute', now() - interval '4 hours 1 minute' + interval '3.5 seconds', 3.5);

insert into reactions (message_id, member_kind, member_id, emoji) values
  ('60000000-0000-4000-8000-000000000006', 'human', '00000000-0000-4000-8000-000000000001', '👍');

-- Tags the back end found itself, beyond the words written.
insert into message_tags (message_id, tag_id) values
  ('60000000-0000-4000-8000-000000000001', '70000000-0000-4000-8000-000000000001'),
  ('60000000-0000-4000-8000-000000000002', '70000000-0000-4000-8000-000000000001'),
  ('60000000-0000-4000-8000-000000000003', '70000000-0000-4000-8000-000000000001'),
  ('60000000-0000-4000-8000-000000000013', '70000000-0000-4000-8000-000000000002'),
  ('60000000-0000-4000-8000-000000000013', '70000000-0000-4000-8000-000000000001')
on conflict do nothing;

insert into message_mentions (family_id, message_id, system, object_kind, object_id, scope_id, url) values
  ('10000000-0000-4000-8000-000000000001', '60000000-0000-4000-8000-000000000013', 'tamo', 'contact',
   'c0000000-0000-4000-8000-000000000001', 'b0000000-0000-4000-8000-000000000001',
   'https://app.tamo.test/c/b0000000-0000-4000-8000-000000000001/contacts/c0000000-0000-4000-8000-000000000001');

insert into runner_jobs (id, message_id, conversation_id, agent_id, status, reply_message_id, created_at, finished_at) values
  ('80000000-0000-4000-8000-000000000001', '60000000-0000-4000-8000-000000000001', '40000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', 'done', '60000000-0000-4000-8000-000000000002',
   '2026-12-01T09:00:01Z', '2026-12-01T09:01:00Z');
delete from runner_jobs where id <> '80000000-0000-4000-8000-000000000001';
update messages set dispatch_status = 'done' where id = '60000000-0000-4000-8000-000000000001';
update messages set dispatch_status = 'none' where id <> '60000000-0000-4000-8000-000000000001';

insert into agent_watches (family_id, agent_id, conversation_id, what, every, next_at, card_message_id) values
  ('10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', '40000000-0000-4000-8000-000000000001',
   'Send the invoices', 'weekly', '2026-12-07T08:00:00Z', '60000000-0000-4000-8000-000000000008');

-- Older back ends have no suggestions.
do $$
begin
  if to_regclass('public.suggested_actions') is not null then
    insert into suggested_actions (conversation_id, prompt, signal_type) values
      ('40000000-0000-4000-8000-000000000001', 'Send the December invoices now', 'follow_up');
  end if;
end $$;

-- Older back ends keep no tags for the owner.
do $$
begin
  if exists (select 1 from information_schema.columns where table_schema = 'public' and table_name = 'tags'
             and column_name = 'pinned') then
    update tags set pinned = true where id = '70000000-0000-4000-8000-000000000001';
  end if;
end $$;
