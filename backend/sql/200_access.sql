-- Who sees what. The helpers are security definer so that policies can look at other
-- tables without recursing through their policies; each one answers for auth.uid() only.

create function app.is_owner(fam uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from families f where f.id = fam and f.owner_id = auth.uid())
$$;

create function app.is_admin(fam uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid() and m.role = 'admin')
$$;

create function app.is_member(fam uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid())
$$;

create function app.is_whole_member(fam uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.is_owner(fam) or exists (
    select 1 from family_members m where m.family_id = fam and m.account_id = auth.uid() and m.scope = 'family')
$$;

create function app.thread_family(conv uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from conversations where id = conv
$$;

-- A thread is visible to its space's owner, and to a person of the space who is one of its
-- human members or who made it.
create function app.can_see_thread(conv uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (
    select 1 from conversations c
    where c.id = conv
      and (app.is_owner(c.family_id)
           or (app.is_member(c.family_id)
               and (c.created_by = auth.uid()
                    or exists (select 1 from conversation_members cm
                               where cm.conversation_id = c.id and cm.member_kind = 'human'
                                 and cm.member_id = auth.uid())))))
$$;

-- A reply draft is the owner's to read and release, whoever it is for.
create function app.can_read_message_row(conv uuid, card jsonb) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.can_see_thread(conv)
     and (coalesce(card ->> 'kind', '') <> 'reply_draft' or app.is_owner(app.thread_family(conv)))
$$;

create function app.can_read_message(msg uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce((select app.can_read_message_row(m.conversation_id, m.card) from messages m where m.id = msg), false)
$$;

-- An attachment is readable by its uploader and by whoever can read a message naming it.
create function app.can_read_attachment(att uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from attachments a where a.id = att and a.created_by = auth.uid())
      or exists (select 1 from messages m
                 where (m.attachment_ids @> array[att]
                        or m.card ->> 'attachment_id' = att::text
                        or m.card ->> 'poster_attachment_id' = att::text)
                   and app.can_read_message_row(m.conversation_id, m.card))
$$;

create function app.can_read_attachments(ids uuid[]) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(bool_and(app.can_read_attachment(x)), true) from unnest(ids) x
$$;

create function app.can_see_agent(ag uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (
    select 1 from agents a
    where a.id = ag
      and (app.is_whole_member(a.family_id)
           or exists (select 1 from conversation_members cm
                      where cm.member_kind = 'agent' and cm.member_id = a.id
                        and app.can_see_thread(cm.conversation_id))))
$$;

create function app.agent_family(ag uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from agents where id = ag
$$;

create function app.tag_family(tag uuid) returns uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select family_id from tags where id = tag
$$;

grant execute on all functions in schema app to authenticated, service_role;

-- Table rights: the data API roles get plain rights, the policies below narrow them.
grant select, insert, update, delete on all tables in schema public to authenticated, service_role;
grant usage, select on all sequences in schema public to authenticated, service_role;
grant select on plans to anon;
grant select, insert, update, delete on all tables in schema app to service_role;

do $$
declare t text;
begin
  for t in select tablename from pg_tables where schemaname = 'public' loop
    execute format('alter table public.%I enable row level security', t);
  end loop;
end $$;

create policy plans_read on plans for select using (true);

create policy families_read on families for select using (owner_id = auth.uid() or app.is_member(id));
create policy families_create on families for insert with check (owner_id = auth.uid());
create policy families_change on families for update using (app.is_owner(id)) with check (owner_id = auth.uid());
create policy families_remove on families for delete using (app.is_owner(id));

create policy members_read on family_members for select using (app.is_member(family_id));
create policy members_change on family_members for update using (app.is_owner(family_id));
create policy members_remove on family_members for delete
  using (app.is_owner(family_id) and role <> 'owner' or (account_id = auth.uid() and role <> 'owner'));

create policy invitations_read on family_invitations for select using (app.is_admin(family_id));
create policy invitations_remove on family_invitations for delete using (app.is_admin(family_id));

create policy accounts_own on accounts for all using (id = auth.uid()) with check (id = auth.uid());

create policy runners_read on runners for select using (app.is_member(family_id));
create policy runners_write on runners for insert with check (app.is_owner(family_id));
create policy runners_change on runners for update using (app.is_owner(family_id)) with check (app.is_owner(family_id));
create policy runners_remove on runners for delete using (app.is_owner(family_id));

create policy runtimes_read on runtimes for select using (app.is_member(family_id));
create policy runtimes_write on runtimes for insert with check (app.is_owner(family_id));
create policy runtimes_change on runtimes for update using (app.is_owner(family_id)) with check (app.is_owner(family_id));
create policy runtimes_remove on runtimes for delete using (app.is_owner(family_id));

create policy agents_read on agents for select using (app.is_whole_member(family_id) or app.can_see_agent(id));
create policy agents_write on agents for insert with check (app.is_admin(family_id));
create policy agents_change on agents for update using (app.is_admin(family_id)) with check (app.is_admin(family_id));
create policy agents_remove on agents for delete using (app.is_admin(family_id));

create policy memories_read on agent_memories for select using (app.is_admin(app.agent_family(agent_id)));
create policy memories_write on agent_memories for insert with check (app.is_admin(app.agent_family(agent_id)));
create policy memories_change on agent_memories for update
  using (app.is_admin(app.agent_family(agent_id))) with check (app.is_admin(app.agent_family(agent_id)));

-- A tag-read grant lets an agent read another space's messages: both spaces must be the
-- granting user's own.
create policy grants_read on agent_grants for select using (app.is_admin(app.agent_family(agent_id)));
create policy grants_write on agent_grants for insert with check (
  granted_by = auth.uid() and app.is_owner(app.agent_family(agent_id))
  and case when kind = 'tag' then app.is_owner(app.tag_family(target::uuid)) else true end);
create policy grants_change on agent_grants for update
  using (app.is_owner(app.agent_family(agent_id))) with check (app.is_owner(app.agent_family(agent_id)));

create policy access_log_read on agent_access_log for select using (app.is_admin(app.agent_family(agent_id)));

create policy watches_read on agent_watches for select
  using (app.is_admin(family_id) or (conversation_id is not null and app.can_see_thread(conversation_id)));
create policy watches_write on agent_watches for insert with check (
  app.is_admin(family_id) and (agent_id is null or app.agent_family(agent_id) = family_id)
  and (conversation_id is null or app.thread_family(conversation_id) = family_id));
create policy watches_change on agent_watches for update using (app.is_admin(family_id)) with check (app.is_admin(family_id));

-- A device row belongs to the account that wrote it; an upsert on another account's
-- device id fails on the existing row.
create policy devices_own on devices for all using (account_id = auth.uid()) with check (account_id = auth.uid());

-- The maker is named directly: a new row is not yet visible to the helpers while it is returned.
create policy threads_read on conversations for select
  using ((created_by = auth.uid() and app.is_member(family_id)) or app.can_see_thread(id));
create policy threads_create on conversations for insert with check (app.is_member(family_id) and created_by = auth.uid());
create policy threads_change on conversations for update
  using (app.is_owner(family_id) or (created_by = auth.uid() and app.can_see_thread(id)))
  with check (app.is_owner(family_id) or (created_by = auth.uid() and app.is_member(family_id)));
create policy threads_remove on conversations for delete using (app.is_owner(family_id));

-- Who changes a thread's members: its maker and the space's administrators, and only in a
-- thread they see (an administrator does not join another person's direct thread).
create function app.can_manage_thread(conv uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.can_see_thread(conv) and exists (select 1 from conversations c where c.id = conv
                 and (app.is_admin(c.family_id) or (c.created_by = auth.uid() and app.is_member(c.family_id))))
$$;
grant execute on function app.can_manage_thread(uuid) to authenticated, service_role;

-- A person's own row may be added only to a thread already visible to them (a pin must not
-- open a thread); what the row may change is held by a trigger.
create policy thread_members_read on conversation_members for select using (app.can_see_thread(conversation_id));
create policy thread_members_add on conversation_members for insert with check (
  app.can_manage_thread(conversation_id)
  or (member_kind = 'human' and member_id = auth.uid() and app.can_see_thread(conversation_id)));
create policy thread_members_change on conversation_members for update
  using (app.can_manage_thread(conversation_id) or (member_kind = 'human' and member_id = auth.uid()))
  with check (app.can_manage_thread(conversation_id) or (member_kind = 'human' and member_id = auth.uid()));
create policy thread_members_remove on conversation_members for delete
  using (app.can_manage_thread(conversation_id) or (member_kind = 'human' and member_id = auth.uid()));

create policy attachments_read on attachments for select using (created_by = auth.uid() or app.can_read_attachment(id));
create policy attachments_add on attachments for insert with check (
  created_by = auth.uid() and bucket = 'attachments'
  and object_path like auth.uid()::text || '/%' and object_path not like '%..%'
  and app.is_member(family_id));

-- People write as themselves only, into threads they see, naming only what they can read.
create policy messages_read on messages for select using (app.can_read_message_row(conversation_id, card));
create policy messages_add on messages for insert with check (
  sender_kind = 'human' and sender_id = auth.uid()
  and app.can_see_thread(conversation_id)
  and app.can_read_attachments(attachment_ids)
  and (card ->> 'attachment_id' is null or app.can_read_attachment((card ->> 'attachment_id')::uuid))
  and (card ->> 'poster_attachment_id' is null or app.can_read_attachment((card ->> 'poster_attachment_id')::uuid))
  and (reply_to is null or app.can_read_message(reply_to)));
create policy messages_change on messages for update
  using (app.is_owner(app.thread_family(conversation_id)))
  with check (app.is_owner(app.thread_family(conversation_id)));
create policy messages_remove on messages for delete using (app.is_owner(app.thread_family(conversation_id)));

create policy reactions_read on reactions for select using (app.can_read_message(message_id));
create policy reactions_add on reactions for insert with check (
  member_kind = 'human' and member_id = auth.uid() and app.can_read_message(message_id));
create policy reactions_remove on reactions for delete using (member_kind = 'human' and member_id = auth.uid());

create policy moves_read on message_moves for select
  using (app.can_see_thread(to_conversation_id) or app.can_see_thread(from_conversation_id));

create policy favourites_own on message_favourites for select using (account_id = auth.uid());
create policy favourites_add on message_favourites for insert
  with check (account_id = auth.uid() and app.can_read_message(message_id));
create policy favourites_remove on message_favourites for delete using (account_id = auth.uid());

create policy tags_read on tags for select using (app.is_member(family_id));
create policy tags_change on tags for update using (app.is_owner(family_id)) with check (app.is_owner(family_id));

create policy message_tags_read on message_tags for select using (app.can_read_message(message_id));

create policy mentions_read on message_mentions for select
  using (app.is_member(family_id) and (message_id is null or app.can_read_message(message_id)));

create policy jobs_read on runner_jobs for select using (app.can_see_thread(conversation_id));

create policy takes_read on studio_takes for select using (account_id = auth.uid());
create policy takes_add on studio_takes for insert with check (
  account_id = auth.uid() and app.is_member(family_id)
  and (conversation_id is null or (app.can_see_thread(conversation_id) and app.thread_family(conversation_id) = family_id)));
