-- The back end's own bookkeeping. Trigger functions run as the schema owner, so they see
-- and write rows the requesting person could not; each states what it keeps true.

-- False while a statement runs with the rights of a signed-in or anonymous caller; true for
-- the service key, the database's own sessions and the back end's own procedures (which run
-- as their owner). The protecting triggers below are therefore never security definer.
create function app.is_service() returns boolean language sql stable as $$
  select current_user not in ('authenticated', 'anon')
$$;

create function app.thread_has_active_agents(conv uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from conversation_members cm join agents a on a.id = cm.member_id
                 where cm.conversation_id = conv and cm.member_kind = 'agent' and a.active)
$$;
create function app.is_family_person(fam uuid, account uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from family_members m where m.family_id = fam and m.account_id = account)
$$;
grant execute on function app.is_service(), app.thread_has_active_agents(uuid), app.is_family_person(uuid, uuid)
  to authenticated, anon, service_role;

-- A new space: its owner is its first person, with the whole space, and it has its common
-- thread from the start (empty, named as the space; its agents join it as they are made).
create function app.family_born() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  insert into family_members (family_id, account_id, role, scope) values (new.id, new.owner_id, 'owner', 'family')
  on conflict do nothing;
  insert into conversations (family_id, kind, title, home, created_by) values (new.id, 'group', new.name, true, new.owner_id);
  return new;
end $$;
create trigger family_born after insert on families for each row execute function app.family_born();

-- The owner and the plan are not the owner's to change through the data API.
create function app.family_protect() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new.id := old.id; new.owner_id := old.owner_id; new.plan := old.plan; new.created_at := old.created_at;
  end if;
  return new;
end $$;
create trigger family_protect before update on families for each row execute function app.family_protect();

-- Plan limits, raised with the codes the page recognises.
create function app.check_people_limit(fam uuid, extra integer) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare lim integer; used integer;
begin
  select p.people_limit into lim from families f join plans p on p.code = f.plan where f.id = fam;
  if lim is null then return; end if;
  select count(*) into used from family_members where family_id = fam;
  select used + count(*) into used from family_invitations
    where family_id = fam and accepted_at is null and expires_at > now();
  if used + extra > lim then
    raise exception 'plan_people_limit' using detail = format('%s of %s places are taken', used, lim);
  end if;
end $$;

create function app.check_agents_limit(fam uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare lim integer; used integer;
begin
  select p.agents_limit into lim from families f join plans p on p.code = f.plan where f.id = fam;
  if lim is null then return; end if;
  select count(*) into used from agents where family_id = fam and active;
  if used + 1 > lim then
    raise exception 'plan_agents_limit' using detail = format('%s of %s agents are active', used, lim);
  end if;
end $$;

create function app.member_added() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.role <> 'owner' then perform app.check_people_limit(new.family_id, 1); end if;
  return new;
end $$;
create trigger member_limit before insert on family_members for each row execute function app.member_added();

create function app.invitation_added() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform app.check_people_limit(new.family_id, 1);
  return new;
end $$;
create trigger invitation_limit before insert on family_invitations for each row execute function app.invitation_added();

-- Whole-space people are in every group and in the common thread, those made later included.
create function app.member_joined() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.scope = 'family' and new.role <> 'owner' then
    insert into conversation_members (conversation_id, member_kind, member_id, automatic)
    select c.id, 'human', new.account_id, true from conversations c
    where c.family_id = new.family_id and (c.kind = 'group' or c.home)
    on conflict do nothing;
  end if;
  return new;
end $$;
create trigger member_joined after insert on family_members for each row execute function app.member_joined();

-- A person who leaves a space leaves its threads.
create function app.member_left() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  delete from conversation_members cm using conversations c
  where cm.conversation_id = c.id and c.family_id = old.family_id
    and cm.member_kind = 'human' and cm.member_id = old.account_id;
  return old;
end $$;
create trigger member_left after delete on family_members for each row execute function app.member_left();

create function app.agent_before() returns trigger
language plpgsql set search_path = public, pg_temp as $$
begin
  -- Keywords are a list; a save that sends none keeps an empty one.
  new.keywords := coalesce(new.keywords, '{}');
  if tg_op = 'INSERT' then
    if new.active then perform app.check_agents_limit(new.family_id); end if;
    if not app.is_service() then
      new.publication_key := replace(gen_random_uuid()::text, '-', '');
    end if;
  else
    -- The whole agent comes back on every save: its space and key are kept, not refused.
    new.id := old.id; new.family_id := old.family_id;
    if not app.is_service() then new.publication_key := old.publication_key; end if;
    if new.active and not old.active then perform app.check_agents_limit(new.family_id); end if;
  end if;
  return new;
end $$;
create trigger agent_before before insert or update on agents for each row execute function app.agent_before();

-- Active agents are members of their space's common thread.
create function app.agent_after() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.active then
    insert into conversation_members (conversation_id, member_kind, member_id, answer_order, automatic)
    select c.id, 'agent', new.id,
           coalesce((select max(answer_order) from conversation_members
                     where conversation_id = c.id and member_kind = 'agent'), 0) + 1, true
    from conversations c where c.family_id = new.family_id and c.home
    on conflict do nothing;
  else
    delete from conversation_members cm using conversations c
    where cm.conversation_id = c.id and c.home and cm.automatic
      and cm.member_kind = 'agent' and cm.member_id = new.id;
  end if;
  return new;
end $$;
create trigger agent_after after insert or update of active on agents for each row execute function app.agent_after();

-- A thread's maker is its member; a group or the common thread gets the whole-space people;
-- the common thread gets every active agent.
create function app.thread_born() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.created_by is not null then
    insert into conversation_members (conversation_id, member_kind, member_id)
    values (new.id, 'human', new.created_by) on conflict do nothing;
  end if;
  perform app.thread_fill(new);
  return new;
end $$;

create function app.thread_fill(c conversations) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if c.kind = 'group' or c.home then
    insert into conversation_members (conversation_id, member_kind, member_id, automatic)
    select c.id, 'human', m.account_id, true from family_members m
    where m.family_id = c.family_id and m.scope = 'family' and m.role <> 'owner'
    on conflict do nothing;
  end if;
  if c.home then
    insert into conversation_members (conversation_id, member_kind, member_id, answer_order, automatic)
    select c.id, 'agent', a.id,
           (select count(*) from conversation_members where conversation_id = c.id and member_kind = 'agent')
             + row_number() over (order by a.first_name, a.id), true
    from agents a where a.family_id = c.family_id and a.active
      and not exists (select 1 from conversation_members x
                      where x.conversation_id = c.id and x.member_kind = 'agent' and x.member_id = a.id);
  end if;
end $$;
create trigger thread_born after insert on conversations for each row execute function app.thread_born();

create function app.thread_changed() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.home and not old.home then perform app.thread_fill(new); end if;
  return new;
end $$;
create trigger thread_changed after update of home on conversations for each row execute function app.thread_changed();

create function app.thread_protect() returns trigger language plpgsql as $$
begin
  if not app.is_service() then
    new.id := old.id; new.family_id := old.family_id; new.created_by := old.created_by;
    new.created_at := old.created_at; new.last_message_at := old.last_message_at;
  end if;
  return new;
end $$;
create trigger thread_protect before update on conversations for each row execute function app.thread_protect();

-- Members belong to the thread's space; a person's own row changes only in pin and order
-- unless they manage the thread.
create function app.thread_member_check() returns trigger
language plpgsql set search_path = public, pg_temp as $$
declare fam uuid := app.thread_family(new.conversation_id);
begin
  if tg_op = 'UPDATE' and not app.is_service() and not app.can_manage_thread(new.conversation_id) then
    if (new.conversation_id, new.member_kind, new.member_id, new.answer_order, new.automatic)
       is distinct from (old.conversation_id, old.member_kind, old.member_id, old.answer_order, old.automatic) then
      raise exception 'only pinned and position of your own membership may change' using errcode = '42501';
    end if;
  end if;
  if new.member_kind = 'human' and not app.is_family_person(fam, new.member_id) then
    raise exception 'this person is not a member of the space' using errcode = '23514';
  end if;
  if new.member_kind = 'agent' and app.agent_family(new.member_id) is distinct from fam then
    raise exception 'this agent is not an agent of the space' using errcode = '23514';
  end if;
  return new;
end $$;
create trigger thread_member_check before insert or update on conversation_members
  for each row execute function app.thread_member_check();

-- A message's agent signature, its dispatch state and its thread's latest time.
create function app.agent_signature(ag uuid) returns table (name text, picture text)
language sql stable security definer set search_path = public, pg_temp as $$
  select first_name, picture_url from agents where id = ag
$$;
grant execute on function app.agent_signature(uuid) to authenticated, service_role;

create function app.message_before() returns trigger
language plpgsql set search_path = public, pg_temp as $$
begin
  if new.sender_kind = 'agent' and new.sender_id is not null then
    select s.name, s.picture into new.sender_name, new.sender_picture_url from app.agent_signature(new.sender_id) s;
  elsif not app.is_service() then
    new.sender_name := null; new.sender_picture_url := null;
  end if;
  if new.sender_kind = 'human' and app.thread_has_active_agents(new.conversation_id) then
    new.dispatch_status := 'pending';
  elsif not app.is_service() then
    new.dispatch_status := 'none';
  end if;
  return new;
end $$;
create trigger message_before before insert on messages for each row execute function app.message_before();

create function app.message_after() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  update conversations set last_message_at = greatest(coalesce(last_message_at, new.created_at), new.created_at)
  where id = new.conversation_id;
  if new.dispatch_status = 'pending' then
    insert into runner_jobs (message_id, conversation_id, agent_id, kind)
    select new.id, new.conversation_id, p.agent_id, 'reply'
    from app.answering_agents(new.conversation_id, coalesce(new.body, new.transcript, ''), new.reply_to) p;
    if not found then
      update messages set dispatch_status = 'skipped' where id = new.id;
    end if;
  end if;
  return new;
end $$;
create trigger message_after after insert on messages for each row execute function app.message_after();

-- A move stays within the space; it is recorded for the threads' views.
create function app.message_moving() returns trigger
language plpgsql set search_path = public, pg_temp as $$
begin
  if new.conversation_id is distinct from old.conversation_id then
    if app.thread_family(new.conversation_id) is distinct from app.thread_family(old.conversation_id) then
      raise exception 'a message moves only within its space' using errcode = '23514';
    end if;
  end if;
  if not app.is_service() then
    new.id := old.id; new.sender_kind := old.sender_kind; new.sender_id := old.sender_id;
    new.created_at := old.created_at; new.sender_name := old.sender_name;
    new.sender_picture_url := old.sender_picture_url;
  end if;
  return new;
end $$;
create trigger message_moving before update on messages for each row execute function app.message_moving();

create function app.message_moved() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  insert into message_moves (message_id, from_conversation_id, to_conversation_id, moved_by)
  values (new.id, old.conversation_id, new.conversation_id, auth.uid());
  update conversations set last_message_at = greatest(coalesce(last_message_at, new.created_at), new.created_at)
  where id = new.conversation_id;
  return new;
end $$;
create trigger message_moved after update of conversation_id on messages
  for each row when (new.conversation_id is distinct from old.conversation_id) execute function app.message_moved();

-- A message's dispatch state follows its jobs.
create function app.job_changed() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare s text;
begin
  select case when bool_or(status = 'running') then 'running'
              when bool_or(status = 'pending') then 'pending'
              when bool_or(status = 'error') then 'error'
              when bool_and(status = 'skipped') then 'skipped'
              else 'done' end
    into s from runner_jobs where message_id = new.message_id;
  update messages set dispatch_status = s where id = new.message_id and dispatch_status is distinct from s;
  return new;
end $$;
create trigger job_changed after update of status on runner_jobs for each row execute function app.job_changed();

-- Tag counts follow the tagged messages.
create function app.message_tagged() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if tg_op = 'INSERT' then
    update tags t set message_count = message_count + 1,
      last_message_at = greatest(t.last_message_at, (select created_at from messages where id = new.message_id))
    where t.id = new.tag_id;
    return new;
  end if;
  update tags set message_count = greatest(message_count - 1, 0) where id = old.tag_id;
  return old;
end $$;
create trigger message_tagged after insert or delete on message_tags for each row execute function app.message_tagged();

-- A device keeps its account.
create function app.device_protect() returns trigger language plpgsql as $$
begin
  new.id := old.id; new.account_id := old.account_id; new.created_at := old.created_at;
  return new;
end $$;
create trigger device_protect before update on devices for each row execute function app.device_protect();

grant execute on all functions in schema app to authenticated, service_role;
