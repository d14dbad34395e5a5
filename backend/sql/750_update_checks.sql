-- Every rule that guards a new row guards a changed one too: an update may not make a row
-- name what an insert could not (another space's runner, runtime, agent, thread, card
-- message, attachment or tag). The reference rules live in the helpers below, shared by the
-- insert and update policies of each table; columns that tie a row to its space or its
-- author are kept as they were on update (app.keep_columns).

create function app.runner_family(r uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from runners where id = r
$$;

create function app.runtime_family(r uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from runtimes where id = r
$$;

create function app.attachment_family(att uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from attachments where id = att
$$;

create function app.message_family(msg uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select c.family_id from messages m join conversations c on c.id = m.conversation_id where m.id = msg
$$;

-- A runner or runtime named by a row of a space: none, or one of that space.
create function app.is_space_runner(fam uuid, r uuid) returns boolean
language sql stable as $$ select r is null or app.runner_family(r) = fam $$;

create function app.is_space_runtime(fam uuid, r uuid) returns boolean
language sql stable as $$ select r is null or app.runtime_family(r) = fam $$;

-- An attachment a row of a space may name: one of that space that the writer can read.
create function app.can_cite_attachment(fam uuid, att uuid) returns boolean
language sql stable as $$
  select att is null or (app.attachment_family(att) = fam and app.can_read_attachment(att))
$$;

create function app.can_cite_attachments(fam uuid, ids uuid[]) returns boolean
language sql stable as $$
  select coalesce(bool_and(app.can_cite_attachment(fam, x)), true) from unnest(ids) x
$$;

-- A card attachment id that is not an id at all names nothing readable.
create function app.card_attachment(card jsonb, field text) returns uuid
language sql immutable as $$
  select case when card ->> field ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
              then (card ->> field)::uuid end
$$;

-- What a message may name, whoever writes it: attachments of its space the writer reads, a
-- readable message it answers, the space's own runner and runtime.
create function app.message_refs_ok(conv uuid, atts uuid[], card jsonb, reply uuid, runner uuid, runtime uuid)
returns boolean
language sql stable as $$
  select app.can_cite_attachments(app.thread_family(conv), atts)
     and (card ->> 'attachment_id' is null
          or app.can_cite_attachment(app.thread_family(conv), app.card_attachment(card, 'attachment_id')) is true
             and app.card_attachment(card, 'attachment_id') is not null)
     and (card ->> 'poster_attachment_id' is null
          or app.can_cite_attachment(app.thread_family(conv), app.card_attachment(card, 'poster_attachment_id')) is true
             and app.card_attachment(card, 'poster_attachment_id') is not null)
     and (reply is null or app.can_read_message(reply))
     and app.is_space_runner(app.thread_family(conv), runner)
     and app.is_space_runtime(app.thread_family(conv), runtime)
$$;

-- A tag-read grant names a tag of a space the granting user owns.
create function app.grant_target_ok(kind text, target text) returns boolean
language sql stable as $$
  select kind <> 'tag' or coalesce(
    target ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
    and app.is_owner(app.tag_family(case when target ~* '^[0-9a-f-]{36}$' then target::uuid end)), false)
$$;

-- A watch names an agent, a thread and a card message of its own space.
create function app.watch_refs_ok(fam uuid, agent uuid, conv uuid, card_message uuid) returns boolean
language sql stable as $$
  select (agent is null or app.agent_family(agent) = fam)
     and (conv is null or app.thread_family(conv) = fam)
     and (card_message is null or (app.message_family(card_message) = fam and app.can_read_message(card_message)))
$$;

-- On update by a person, the named columns keep their old values (a row's space, its author).
create function app.keep_columns() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new := jsonb_populate_record(new, (select jsonb_object_agg(c, to_jsonb(old) -> c) from unnest(tg_argv) c));
  end if;
  return new;
end $$;

create trigger keep_columns before update on family_members
  for each row execute function app.keep_columns('family_id', 'account_id', 'role', 'created_at');
create trigger keep_columns before update on runners
  for each row execute function app.keep_columns('id', 'family_id', 'created_at');
create trigger keep_columns before update on runtimes
  for each row execute function app.keep_columns('id', 'family_id', 'created_at');
create trigger keep_columns before update on agent_memories
  for each row execute function app.keep_columns('id', 'agent_id', 'created_at');
create trigger keep_columns before update on agent_grants
  for each row execute function app.keep_columns('id', 'agent_id', 'granted_by', 'created_at');
create trigger keep_columns before update on agent_watches
  for each row execute function app.keep_columns('id', 'family_id', 'created_at');

-- The policies, insert and update alike.
drop policy members_change on family_members;
create policy members_change on family_members for update
  using (app.is_owner(family_id)) with check (app.is_owner(family_id));

drop policy runtimes_write on runtimes;
drop policy runtimes_change on runtimes;
create policy runtimes_write on runtimes for insert
  with check (app.is_owner(family_id) and app.is_space_runner(family_id, runner_id));
create policy runtimes_change on runtimes for update using (app.is_owner(family_id))
  with check (app.is_owner(family_id) and app.is_space_runner(family_id, runner_id));

drop policy agents_write on agents;
drop policy agents_change on agents;
create policy agents_write on agents for insert
  with check (app.is_admin(family_id) and app.is_space_runtime(family_id, runtime_id));
create policy agents_change on agents for update using (app.is_admin(family_id))
  with check (app.is_admin(family_id) and app.is_space_runtime(family_id, runtime_id));

drop policy grants_write on agent_grants;
drop policy grants_change on agent_grants;
create policy grants_write on agent_grants for insert with check (
  granted_by = auth.uid() and app.is_owner(app.agent_family(agent_id)) and app.grant_target_ok(kind, target));
create policy grants_change on agent_grants for update using (app.is_owner(app.agent_family(agent_id)))
  with check (app.is_owner(app.agent_family(agent_id)) and app.grant_target_ok(kind, target));

drop policy watches_write on agent_watches;
drop policy watches_change on agent_watches;
create policy watches_write on agent_watches for insert
  with check (app.is_admin(family_id) and app.watch_refs_ok(family_id, agent_id, conversation_id, card_message_id));
create policy watches_change on agent_watches for update using (app.is_admin(family_id))
  with check (app.is_admin(family_id) and app.watch_refs_ok(family_id, agent_id, conversation_id, card_message_id));

-- A device hosts only a runner of a space its account belongs to.
create policy devices_runner_add on devices as restrictive for insert
  with check (runner_id is null or app.is_member(app.runner_family(runner_id)));
create policy devices_runner_change on devices as restrictive for update using (true)
  with check (runner_id is null or app.is_member(app.runner_family(runner_id)));

drop policy threads_create on conversations;
drop policy threads_change on conversations;
create policy threads_create on conversations for insert with check (
  app.is_member(family_id) and created_by = auth.uid()
  and app.is_space_runner(family_id, runner_id) and app.is_space_runtime(family_id, runtime_id));
create policy threads_change on conversations for update
  using (app.is_owner(family_id) or (created_by = auth.uid() and app.can_see_thread(id)))
  with check ((app.is_owner(family_id) or (created_by = auth.uid() and app.is_member(family_id)))
              and app.is_space_runner(family_id, runner_id) and app.is_space_runtime(family_id, runtime_id));

drop policy thread_members_change on conversation_members;
create policy thread_members_change on conversation_members for update
  using (app.can_manage_thread(conversation_id) or (member_kind = 'human' and member_id = auth.uid()))
  with check (app.can_manage_thread(conversation_id)
              or (member_kind = 'human' and member_id = auth.uid() and app.can_see_thread(conversation_id)));

drop policy messages_add on messages;
drop policy messages_change on messages;
create policy messages_add on messages for insert with check (
  sender_kind = 'human' and sender_id = auth.uid()
  and app.can_see_thread(conversation_id)
  and app.message_refs_ok(conversation_id, attachment_ids, card, reply_to, runner_id, runtime_id));
create policy messages_change on messages for update
  using (app.is_owner(app.thread_family(conversation_id)))
  with check (app.is_owner(app.thread_family(conversation_id))
              and app.message_refs_ok(conversation_id, attachment_ids, card, reply_to, runner_id, runtime_id));

drop policy takes_add on studio_takes;
create policy takes_add on studio_takes for insert with check (
  account_id = auth.uid() and app.is_member(family_id)
  and (conversation_id is null or (app.can_see_thread(conversation_id) and app.thread_family(conversation_id) = family_id))
  and app.can_cite_attachment(family_id, attachment_id));

-- The newer message columns, where this back end has them: a copy names a message its writer
-- reads, a hand-over names agents of the thread's space, on update as on insert.
do $$
begin
  if exists (select 1 from information_schema.columns
             where table_schema = 'public' and table_name = 'messages' and column_name = 'handed_to') then
    create policy messages_change_origin on messages as restrictive for update using (true) with check (
      (forwarded_from is null or app.can_read_message(forwarded_from))
      and not exists (select 1 from unnest(handed_to) h
                      where app.agent_family(h) is distinct from app.thread_family(conversation_id)));
  end if;
end $$;

grant execute on all functions in schema app to authenticated, service_role;
