-- Newer: hand-over of a message to agents, and the origin of a forwarded copy.
alter table messages add column handed_to uuid[] not null default '{}';
alter table messages add column forwarded_from uuid references messages(id) on delete set null;
create index on messages (forwarded_from) where forwarded_from is not null;

-- A copy names only a message its sender can read; hand-overs name agents of the thread's space.
create policy messages_add_origin on messages as restrictive for insert with check (
  (forwarded_from is null or app.can_read_message(forwarded_from))
  and not exists (select 1 from unnest(handed_to) h
                  where app.agent_family(h) is distinct from app.thread_family(conversation_id)));
