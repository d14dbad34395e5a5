-- What the server decides, not the writer: a new space's plan, a message's time, who is
-- told where a message went, who may join a private thread, and whether a token's account
-- still exists.

-- A new space starts on the free plan; only the server changes plans.
create function app.family_new() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new.plan := 'free';
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger family_new before insert on families for each row execute function app.family_new();

-- A message's time is the server's, so that order, unread counts and cursors cannot be forged.
create function app.message_time() returns trigger language plpgsql as $$
begin
  if not app.is_service() then new.created_at := now(); end if;
  return new;
end $$;
create trigger message_time before insert on messages for each row execute function app.message_time();

-- A direct thread stays between its people: administrators manage the members of groups and
-- public threads, and of a direct thread only when they are already in it. The owner sees
-- every thread of the space and keeps managing them all.
create or replace function app.can_manage_thread(conv uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from conversations c where c.id = conv
                 and ((app.is_admin(c.family_id) and (c.kind <> 'direct' or app.can_see_thread(c.id)))
                      or (c.created_by = auth.uid() and app.is_member(c.family_id))))
$$;

-- A move names its destination only to those who can see it. Whoever sees only the source
-- is told with a second record without the destination, so the message still leaves their
-- view: that record is theirs only while the message's thread stays out of their sight.
alter table message_moves alter column to_conversation_id drop not null;

create or replace function app.message_moved() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  insert into message_moves (message_id, from_conversation_id, to_conversation_id, moved_by)
  values (new.id, old.conversation_id, new.conversation_id, auth.uid()),
         (new.id, old.conversation_id, null, auth.uid());
  update conversations set last_message_at = greatest(coalesce(last_message_at, new.created_at), new.created_at)
  where id = new.conversation_id;
  return new;
end $$;

drop policy moves_read on message_moves;
create policy moves_read on message_moves for select using (
  case when to_conversation_id is null
       then app.can_see_thread(from_conversation_id) and not app.can_read_message(message_id)
       else app.can_see_thread(to_conversation_id) end);

-- A token outlives neither its account nor, once deleted, any of the account's rights: the
-- gateway asks this with every request it runs for a signed-in caller.
create function auth.account_exists(account uuid) returns boolean
language sql stable security definer set search_path = auth, pg_temp as $$
  select account is null or exists (select 1 from auth.users where id = account)
$$;
grant usage on schema auth to authenticator;
revoke execute on function auth.account_exists(uuid) from public;
grant execute on function auth.account_exists(uuid) to authenticator, anon, authenticated, service_role, auth_admin;

grant execute on all functions in schema app to authenticated, service_role;
