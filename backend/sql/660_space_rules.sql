-- Newer: rules of the space for its agents, and reply modes per agent and person.
create table space_rules (
  id uuid primary key default gen_random_uuid(),
  family_id uuid not null references families(id) on delete cascade,
  content text not null,
  agent_id uuid references agents(id) on delete cascade,
  account_id uuid references auth.users(id) on delete cascade,
  conversation_id uuid references conversations(id) on delete cascade,
  importance integer not null default 7,
  active boolean not null default true,
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  check (account_id is null or conversation_id is null)
);
create index on space_rules (family_id) where active;
alter table space_rules enable row level security;
grant select on space_rules to authenticated;
grant select, insert, update, delete on space_rules to service_role;
create policy rules_read on space_rules for select using (app.is_admin(family_id));

create table app.reply_modes (
  family_id uuid not null references families(id) on delete cascade,
  agent_id uuid not null references agents(id) on delete cascade,
  account_id uuid not null references auth.users(id) on delete cascade,
  mode text not null check (mode in ('direct', 'draft', 'silent')),
  primary key (agent_id, account_id)
);

-- How an agent answers a person: the mode chosen for them, else the mode they arrived with;
-- the owner is always answered directly.
create function app.reply_mode_of(p_agent_id uuid, p_account_id uuid) returns text
language sql stable security definer set search_path = public, pg_temp as $$
  select case when f.owner_id = p_account_id then 'direct'
              else coalesce((select r.mode from app.reply_modes r where r.agent_id = p_agent_id and r.account_id = p_account_id),
                            (select m.arrival_reply_mode from family_members m
                             where m.family_id = a.family_id and m.account_id = p_account_id), 'direct') end
  from agents a join families f on f.id = a.family_id where a.id = p_agent_id
$$;
revoke execute on function app.reply_mode_of(uuid, uuid) from public, anon, authenticated;
grant execute on function app.reply_mode_of(uuid, uuid) to service_role;

create function public.add_space_rule(p_family_id uuid, p_content text, p_agent_id uuid default null,
                                      p_account_id uuid default null, p_conversation_id uuid default null,
                                      p_importance integer default 7) returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare r uuid;
begin
  if not app.is_owner(p_family_id) then raise exception 'only the owner sets rules' using errcode = '42501'; end if;
  if nullif(trim(p_content), '') is null then raise exception 'a rule needs a text' using errcode = '22023'; end if;
  if (p_agent_id is not null and app.agent_family(p_agent_id) is distinct from p_family_id)
     or (p_conversation_id is not null and app.thread_family(p_conversation_id) is distinct from p_family_id)
     or (p_account_id is not null and not exists (select 1 from family_members
                                                 where family_id = p_family_id and account_id = p_account_id)) then
    raise exception 'a rule names only agents, people and groups of its space' using errcode = '22023';
  end if;
  insert into space_rules (family_id, content, agent_id, account_id, conversation_id, importance)
  values (p_family_id, trim(p_content), p_agent_id, p_account_id, p_conversation_id, coalesce(p_importance, 7))
  returning id into r;
  return r;
end $$;

create function public.end_space_rule(p_rule_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  update space_rules set active = false where id = p_rule_id and app.is_owner(family_id);
  if not found then raise exception 'no such rule' using errcode = '22023'; end if;
end $$;

create function public.space_reply_modes(p_family_id uuid)
returns table (account_id uuid, agent_id uuid, mode text, visible boolean)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(p_family_id) then raise exception 'only the owner sees reply modes' using errcode = '42501'; end if;
  return query
    select m.account_id, a.id, app.reply_mode_of(a.id, m.account_id),
           exists (select 1 from conversation_members x join conversation_members y on y.conversation_id = x.conversation_id
                   where x.member_kind = 'agent' and x.member_id = a.id and y.member_kind = 'human' and y.member_id = m.account_id)
    from family_members m
    join agents a on a.family_id = m.family_id
    where m.family_id = p_family_id and m.role <> 'owner';
end $$;

create function public.set_agent_reply_mode(p_agent_id uuid, p_account_id uuid, p_mode text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare fam uuid := app.agent_family(p_agent_id);
begin
  if not app.is_owner(fam) then raise exception 'only the owner sets reply modes' using errcode = '42501'; end if;
  if p_mode not in ('direct', 'draft', 'silent') then raise exception 'a reply mode is direct, draft or silent' using errcode = '22023'; end if;
  if not exists (select 1 from family_members where family_id = fam and account_id = p_account_id) then
    raise exception 'this person is not a member of the space' using errcode = '22023';
  end if;
  insert into app.reply_modes (family_id, agent_id, account_id, mode) values (fam, p_agent_id, p_account_id, p_mode)
  on conflict (agent_id, account_id) do update set mode = excluded.mode;
end $$;

grant execute on function public.add_space_rule(uuid, text, uuid, uuid, uuid, integer), public.end_space_rule(uuid),
  public.space_reply_modes(uuid), public.set_agent_reply_mode(uuid, uuid, text) to authenticated, service_role;

-- Reply modes at work. Silent: the agent takes no job for that person's messages (and is not
-- shown as answering them). Draft: its text answer to that person's message is held as a
-- reply draft for the owner, who releases it with 👍 (sql/730_card_answers.sql).
create function app.reply_silenced() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare asker messages;
begin
  if new.kind <> 'reply' or new.agent_id is null then return new; end if;
  select * into asker from messages where id = new.message_id;
  if asker.sender_kind = 'human' and asker.sender_id is not null
     and app.reply_mode_of(new.agent_id, asker.sender_id) = 'silent' then
    return null;
  end if;
  return new;
end $$;
create trigger reply_silenced before insert on runner_jobs for each row execute function app.reply_silenced();

create function app.reply_held() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare asker messages;
begin
  if new.sender_kind <> 'agent' or new.kind <> 'text' or new.reply_to is null or new.sender_id is null
     or current_setting('vell.releasing_draft', true) = 'on' then
    return new;
  end if;
  select * into asker from messages where id = new.reply_to;
  if asker.sender_kind = 'human' and asker.sender_id is not null
     and app.reply_mode_of(new.sender_id, asker.sender_id) = 'draft' then
    new.kind := 'card';
    new.card := jsonb_build_object('kind', 'reply_draft', 'for', asker.sender_id);
  end if;
  return new;
end $$;
create trigger reply_held before insert on messages for each row execute function app.reply_held();

create or replace function public.preview_answering_agents(p_conversation_id uuid, p_text text, p_reply_to uuid default null)
returns table (agent_id uuid, rule text)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.can_see_thread(p_conversation_id) then return; end if;
  return query select a.agent_id, a.rule from app.answering_agents(p_conversation_id, p_text, p_reply_to) a
    where app.reply_mode_of(a.agent_id, auth.uid()) is distinct from 'silent';
end $$;
grant execute on function public.preview_answering_agents(uuid, text, uuid) to authenticated, service_role;
