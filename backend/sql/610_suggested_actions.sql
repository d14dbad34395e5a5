-- Newer: suggestions shown above the composer.
create table suggested_actions (
  id uuid primary key default gen_random_uuid(),
  conversation_id uuid not null references conversations(id) on delete cascade,
  prompt text not null,
  signal_type text,
  status text not null default 'active' check (status in ('active', 'ignored', 'sent')),
  generated_at timestamptz not null default now(),
  ignored_at timestamptz,
  sent_at timestamptz
);
create index on suggested_actions (conversation_id, status, generated_at desc);
alter table suggested_actions enable row level security;
grant select, insert, update, delete on suggested_actions to authenticated, service_role;
create policy suggestions_read on suggested_actions for select using (app.can_see_thread(conversation_id));
create policy suggestions_change on suggested_actions for update
  using (app.can_see_thread(conversation_id)) with check (app.can_see_thread(conversation_id));

create function app.suggestion_protect() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new.id := old.id; new.conversation_id := old.conversation_id; new.prompt := old.prompt;
    new.signal_type := old.signal_type; new.generated_at := old.generated_at;
  end if;
  return new;
end $$;
create trigger suggestion_protect before update on suggested_actions for each row execute function app.suggestion_protect();
