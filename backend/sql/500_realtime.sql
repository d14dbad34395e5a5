-- Change capture for the realtime service. Each row change of a table that a channel can bind
-- to is kept in realtime.changes with its whole new and old row, and its id is announced on
-- the channel "vell_realtime" when the transaction commits (notifications arrive in commit
-- order, which is the order the gateway delivers them in). The gateway then decides, as each
-- subscriber, who may see it; the stored rows are never shown to anyone as they stand.
create schema if not exists realtime;
grant usage on schema realtime to service_role;

create table realtime.changes (
  id bigserial primary key,
  table_name text not null,
  type text not null check (type in ('INSERT', 'UPDATE', 'DELETE')),
  record jsonb,
  old_record jsonb,
  commit_timestamp text not null,
  created_at timestamptz not null default now()
);
grant select, delete on realtime.changes to service_role;

create function realtime.capture() returns trigger
language plpgsql security definer set search_path = realtime, pg_temp as $$
declare
  change_id bigint;
begin
  insert into realtime.changes (table_name, type, record, old_record, commit_timestamp)
  values (tg_table_name, tg_op,
          case when tg_op = 'DELETE' then null else to_jsonb(new) end,
          case when tg_op = 'INSERT' then null else to_jsonb(old) end,
          to_char(now() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'))
  returning id into change_id;
  perform pg_notify('vell_realtime', change_id::text);
  return null;
end $$;

-- The tables channels bind to. A table added here is offered to subscribers at once.
do $$
declare
  t text;
begin
  foreach t in array array['conversations', 'messages', 'conversation_members', 'message_moves',
                           'runner_jobs', 'agent_watches', 'reactions', 'message_favourites'] loop
    execute format('create trigger realtime_capture after insert or update or delete on public.%I '
                   'for each row execute function realtime.capture()', t);
  end loop;
end $$;
