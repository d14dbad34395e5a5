-- The messaging data. Every table of `public` has row-level security switched on in
-- 200_access.sql; the data API reaches nothing else.

create table plans (
  code text primary key,
  name text not null,
  position integer not null,
  people_limit integer,
  agents_limit integer
);
insert into plans (code, name, position, people_limit, agents_limit) values
  ('free', 'Free', 1, 3, 3),
  ('medium', 'Pro', 2, 15, 10),
  ('enterprise', 'Enterprise', 3, null, null);

create table families (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  owner_id uuid not null references auth.users(id) on delete cascade,
  created_at timestamptz not null default now(),
  plan text references plans(code) default 'free',
  locale text,
  picture_url text,
  settings jsonb not null default '{}',
  arrival_reply_mode text not null default 'direct' check (arrival_reply_mode in ('direct', 'draft', 'silent')),
  arrival_agent_powers text not null default 'web' check (arrival_agent_powers in ('web', 'team')),
  arrival_clearance text not null default 'internal'
    check (arrival_clearance in ('public', 'internal', 'confidential', 'strictly_confidential'))
);
create index on families (owner_id);

-- `scope` 'family' is the whole space, 'groups' only the groups a person is a member of.
create table family_members (
  family_id uuid not null references families(id) on delete cascade,
  account_id uuid not null references auth.users(id) on delete cascade,
  role text not null default 'member' check (role in ('owner', 'admin', 'member')),
  scope text not null default 'family' check (scope in ('family', 'groups')),
  agent_powers text not null default 'web',
  clearance text not null default 'internal',
  -- How the agents answer this person where no mode was chosen for them: the space's arrival
  -- mode when they joined.
  arrival_reply_mode text not null default 'direct' check (arrival_reply_mode in ('direct', 'draft', 'silent')),
  created_at timestamptz not null default now(),
  primary key (family_id, account_id)
);
create index on family_members (account_id);

create table family_invitations (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  email text not null,
  scope text not null default 'family' check (scope in ('family', 'groups')),
  conversation_ids uuid[] not null default '{}',
  invited_by uuid references auth.users(id) on delete set null,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null default now() + interval '14 days',
  accepted_at timestamptz
);
create index on family_invitations (family_id);

-- The invitation link's secret lives apart from the listed rows, as a digest, so no
-- select on `family_invitations` can reveal it.
create table app.invitation_tokens (
  invitation_id uuid primary key references family_invitations(id) on delete cascade,
  token_hash text not null unique
);

create table accounts (
  id uuid primary key references auth.users(id) on delete cascade,
  first_name text,
  last_name text,
  notifications boolean not null default true,
  style jsonb,
  show_move_provenance boolean not null default true,
  questions_closed_at timestamptz,
  kind text,
  tool_satisfaction text,
  accountant_intro text,
  team_size text,
  first_job text,
  agent_mode text,
  heard_from text,
  keeping_other text check (char_length(keeping_other) <= 120),
  note text check (char_length(note) <= 500),
  last_seen_at timestamptz
);

create table runners (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  account_id uuid references auth.users(id) on delete set null default auth.uid(),
  name text not null,
  capabilities jsonb not null default '{}',
  last_seen_at timestamptz,
  created_at timestamptz not null default now()
);
create index on runners (family_id);

create table runtimes (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  name text not null,
  kind text not null check (kind in ('local_runner', 'openai', 'anthropic', 'vell_api')),
  config jsonb not null default '{}',
  runner_id uuid references runners(id) on delete set null,
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create index on runtimes (family_id);

create table agents (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  first_name text not null,
  last_name text,
  handle text not null check (handle ~ '^[a-z0-9_-]+$'),
  role text,
  doctrine text,
  keywords text[] not null default '{}',
  runtime_id uuid references runtimes(id) on delete set null,
  picture_url text,
  active boolean not null default true,
  published boolean not null default false,
  publication_key text not null default replace(gen_random_uuid()::text, '-', ''),
  publication_origins text[] not null default '{}',
  created_at timestamptz not null default now(),
  unique (family_id, handle)
);
create unique index on agents (publication_key);

create table agent_memories (
  id uuid primary key default gen_random_uuid(),
  agent_id uuid not null references agents(id) on delete cascade,
  content text not null,
  importance integer not null default 7,
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create index on agent_memories (agent_id);

create table agent_grants (
  id uuid primary key default gen_random_uuid(),
  agent_id uuid not null references agents(id) on delete cascade,
  kind text not null check (kind in ('tag', 'connector')),
  target text not null,
  mode text not null default 'read' check (mode in ('read', 'write', 'use')),
  scope text not null default 'always' check (scope in ('once', 'thread', 'always')),
  used_at timestamptz,
  granted_by uuid references auth.users(id) on delete set null,
  revoked_at timestamptz,
  created_at timestamptz not null default now()
);
create index on agent_grants (agent_id);

create table devices (
  id text primary key,
  account_id uuid not null references auth.users(id) on delete cascade default auth.uid(),
  name text,
  platform text,
  runner_id uuid references runners(id) on delete set null,
  last_seen_at timestamptz,
  push_token text,
  created_at timestamptz not null default now()
);
create index on devices (account_id);

create table conversations (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  kind text not null check (kind in ('direct', 'group', 'public')),
  title text,
  purpose text,
  face jsonb,
  home boolean not null default false,
  muted boolean not null default false,
  runner_id uuid references runners(id) on delete set null,
  runtime_id uuid references runtimes(id) on delete set null,
  archived_at timestamptz,
  last_message_at timestamptz,
  created_by uuid references auth.users(id) on delete set null default auth.uid(),
  created_at timestamptz not null default now()
);
create index on conversations (family_id, last_message_at desc nulls last);
create unique index conversations_one_home on conversations (family_id) where home;

create table conversation_members (
  conversation_id uuid not null references conversations(id) on delete cascade,
  member_kind text not null check (member_kind in ('human', 'agent')),
  member_id uuid not null,
  answer_order integer,
  pinned boolean not null default false,
  position integer,
  automatic boolean not null default false,
  created_at timestamptz not null default now(),
  primary key (conversation_id, member_kind, member_id)
);
create index on conversation_members (member_id, member_kind);

create table attachments (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  bucket text not null default 'attachments',
  object_path text not null,
  mime_type text not null default 'application/octet-stream',
  byte_size bigint,
  duration_sec double precision,
  created_by uuid references auth.users(id) on delete set null default auth.uid(),
  created_at timestamptz not null default now()
);
create index on attachments (family_id);

create table messages (
  id uuid primary key default gen_random_uuid(),
  conversation_id uuid not null references conversations(id) on delete cascade,
  sender_kind text not null default 'human' check (sender_kind in ('human', 'agent', 'system', 'visitor')),
  sender_id uuid,
  kind text not null default 'text' check (kind in ('text', 'audio', 'image', 'file', 'card')),
  body text,
  transcript text,
  card jsonb,
  created_at timestamptz not null default now(),
  reply_to uuid references messages(id) on delete set null,
  attachment_ids uuid[] not null default '{}',
  runner_id uuid references runners(id) on delete set null,
  runtime_id uuid references runtimes(id) on delete set null,
  archived_at timestamptz,
  dispatch_status text not null default 'none'
    check (dispatch_status in ('none', 'pending', 'running', 'done', 'error', 'skipped')),
  sender_name text,
  sender_picture_url text
);
create index on messages (conversation_id, created_at desc, id desc);
create index on messages using gin (attachment_ids);

create table reactions (
  message_id uuid not null references messages(id) on delete cascade,
  member_kind text not null check (member_kind in ('human', 'agent')),
  member_id uuid not null,
  emoji text not null,
  created_at timestamptz not null default now(),
  primary key (message_id, member_kind, member_id, emoji)
);

create table message_moves (
  id bigserial primary key,
  message_id uuid not null references messages(id) on delete cascade,
  from_conversation_id uuid not null references conversations(id) on delete cascade,
  to_conversation_id uuid not null references conversations(id) on delete cascade,
  moved_by uuid,
  moved_at timestamptz not null default now()
);
create index on message_moves (to_conversation_id, message_id);

create table message_favourites (
  account_id uuid not null references auth.users(id) on delete cascade default auth.uid(),
  message_id uuid not null references messages(id) on delete cascade,
  created_at timestamptz not null default now(),
  primary key (account_id, message_id)
);

create table tags (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  name text not null,
  renamed_name text,
  slug text not null,
  message_count integer not null default 0,
  last_message_at timestamptz,
  created_at timestamptz not null default now(),
  unique (family_id, slug)
);

create table message_tags (
  message_id uuid not null references messages(id) on delete cascade,
  tag_id uuid not null references tags(id) on delete cascade,
  primary key (message_id, tag_id)
);
create index on message_tags (tag_id);

create table message_mentions (
  id bigserial primary key,
  family_id uuid not null references families(id) on delete cascade,
  message_id uuid references messages(id) on delete cascade,
  system text not null,
  object_kind text not null,
  object_id text not null,
  scope_id text,
  url text,
  created_at timestamptz not null default now()
);
create index on message_mentions (family_id, system, object_kind, object_id);

create table runner_jobs (
  id uuid primary key default gen_random_uuid(),
  message_id uuid not null references messages(id) on delete cascade,
  conversation_id uuid not null references conversations(id) on delete cascade,
  agent_id uuid references agents(id) on delete cascade,
  kind text not null default 'reply',
  status text not null default 'pending' check (status in ('pending', 'running', 'done', 'error', 'skipped')),
  reply_message_id uuid references messages(id) on delete set null,
  error text,
  activity text,
  created_at timestamptz not null default now(),
  started_at timestamptz,
  finished_at timestamptz
);
create index on runner_jobs (conversation_id, status);
create index on runner_jobs (message_id);
create index on runner_jobs (agent_id, created_at desc);

create table agent_watches (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  agent_id uuid references agents(id) on delete cascade,
  conversation_id uuid references conversations(id) on delete cascade,
  what text not null,
  every text,
  next_at timestamptz,
  last_fired_at timestamptz,
  active boolean not null default true,
  card_message_id uuid references messages(id) on delete set null,
  created_at timestamptz not null default now()
);
create index on agent_watches (family_id, next_at);

create table agent_access_log (
  id bigserial primary key,
  job_id uuid references runner_jobs(id) on delete cascade,
  agent_id uuid not null references agents(id) on delete cascade,
  target text,
  grant_id uuid references agent_grants(id) on delete set null,
  created_at timestamptz not null default now()
);
create index on agent_access_log (agent_id, created_at desc);

create table studio_takes (
  id uuid primary key default gen_random_uuid(),
  session_id text not null,
  conversation_id uuid references conversations(id) on delete cascade,
  family_id uuid not null references families(id) on delete cascade,
  account_id uuid not null references auth.users(id) on delete cascade default auth.uid(),
  kind text,
  attachment_id uuid references attachments(id) on delete set null,
  mime_type text,
  recorded_at timestamptz,
  ended_at timestamptz,
  duration_sec double precision,
  created_at timestamptz not null default now()
);

-- Read markers behind `unread_counts` and `mark_conversation_read`.
create table app.conversation_reads (
  account_id uuid not null references auth.users(id) on delete cascade,
  conversation_id uuid not null references conversations(id) on delete cascade,
  read_at timestamptz not null default now(),
  primary key (account_id, conversation_id)
);

-- Each opening of a thread, behind `log_thread_opened` and a person's last visit.
create table app.thread_visits (
  id bigserial primary key,
  account_id uuid not null references auth.users(id) on delete cascade,
  conversation_id uuid not null references conversations(id) on delete cascade,
  opened_at timestamptz not null default now()
);
