-- Remote procedures of the data API. Reads are security invoker, so row-level security
-- applies as to any select; procedures that change what a person may not change directly
-- are security definer and check the caller first.

-- Which agents answer a text in a thread, and by which rule: the agents named (by @handle or
-- first name), everyone on "@all", the agent replied to, the only agent of a direct thread,
-- else the agent of the subject: the first in order among those whose keywords the text
-- writes, else the first in order.
create function app.thread_agents(conv uuid)
returns table (id uuid, handle text, first_name text, ord integer)
language sql stable security definer set search_path = public, pg_temp as $$
  select a.id, lower(a.handle), lower(a.first_name), cm.answer_order
  from conversation_members cm join agents a on a.id = cm.member_id
  where cm.conversation_id = conv and cm.member_kind = 'agent' and a.active
$$;

create function app.answering_agents(conv uuid, txt text, reply uuid)
returns table (agent_id uuid, rule text)
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  t text := lower(coalesce(txt, ''));
  words text[] := array(select app.text_slugs(left(txt, 100000), 4));
begin
  if t ~ '(^|[^[:alnum:]])@all([^[:alnum:]]|$)' then
    return query select c.id, 'all'::text from app.thread_agents(conv) c order by c.ord nulls last, c.handle;
    return;
  end if;
  return query
    select c.id, 'mention'::text from app.thread_agents(conv) c
    where t ~ ('(^|[^[:alnum:]])@?(' || regexp_replace(c.handle, '([^a-z0-9_])', '\\\1', 'g') || '|'
               || regexp_replace(c.first_name, '([^[:alnum:] ])', '\\\1', 'g') || ')([^[:alnum:]]|$)')
    order by least(nullif(strpos(t, c.handle), 0), nullif(strpos(t, c.first_name), 0)) nulls last, c.ord nulls last;
  if found then return; end if;
  if reply is not null then
    return query select m.sender_id, 'reply'::text from messages m
      join app.thread_agents(conv) c on c.id = m.sender_id where m.id = reply and m.sender_kind = 'agent';
    if found then return; end if;
  end if;
  return query select c.id, case when (select kind from conversations where conversations.id = conv) = 'direct'
                                 then 'direct' else 'order' end
    from app.thread_agents(conv) c
    order by exists (select 1 from agents a, unnest(a.keywords) k
                     where a.id = c.id and app.slug_of(k) <> '' and app.slug_of(k) = any (words)) desc,
             c.ord nulls last, c.handle
    limit 1;
end $$;

create function public.preview_answering_agents(p_conversation_id uuid, p_text text, p_reply_to uuid default null)
returns table (agent_id uuid, rule text)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.can_see_thread(p_conversation_id) then return; end if;
  return query select * from app.answering_agents(p_conversation_id, p_text, p_reply_to);
end $$;

-- A message of someone else raises the count; one's own human messages do not. Only
-- messages the person may read count.
create function public.unread_counts()
returns table (conversation_id uuid, unread integer)
language sql stable security definer set search_path = public, pg_temp as $$
  select c.id, count(m.id)::integer
  from conversations c
  join messages m on m.conversation_id = c.id
  left join app.conversation_reads r on r.conversation_id = c.id and r.account_id = auth.uid()
  where app.can_see_thread(c.id)
    and m.created_at > coalesce(r.read_at, '-infinity')
    and not (m.sender_kind = 'human' and (m.sender_id is null or m.sender_id = auth.uid()))
    and app.can_read_message_row(m.conversation_id, m.card)
  group by c.id
$$;

create function public.mark_conversation_read(p_conversation_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.can_see_thread(p_conversation_id) then
    raise exception 'no such thread' using errcode = '42501';
  end if;
  insert into app.conversation_reads (account_id, conversation_id, read_at)
  values (auth.uid(), p_conversation_id, now())
  on conflict (account_id, conversation_id) do update set read_at = excluded.read_at;
end $$;

create function public.log_thread_opened(p_conversation_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.can_see_thread(p_conversation_id) then
    raise exception 'no such thread' using errcode = '42501';
  end if;
  insert into app.thread_visits (account_id, conversation_id) values (auth.uid(), p_conversation_id);
  update accounts set last_seen_at = now() where id = auth.uid();
end $$;

create function public.family_people(p_family_id uuid)
returns table (account_id uuid, first_name text, last_name text, email text, is_owner boolean,
               scope text, role text, last_seen_at timestamptz)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_member(p_family_id) then return; end if;
  return query
    select m.account_id, a.first_name, a.last_name, u.email, m.account_id = f.owner_id, m.scope, m.role,
           (select max(v.opened_at) from app.thread_visits v join conversations c on c.id = v.conversation_id
             where v.account_id = m.account_id and c.family_id = p_family_id)
    from family_members m
    join families f on f.id = m.family_id
    join auth.users u on u.id = m.account_id
    left join accounts a on a.id = m.account_id
    where m.family_id = p_family_id
    order by m.account_id = f.owner_id desc, m.created_at;
end $$;

-- Anyone may have a direct thread with the owner; the owner with anyone of the space.
create function public.open_person_thread(p_family_id uuid, p_account_id uuid, p_create boolean default true)
returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare me uuid := auth.uid(); owner uuid; conv uuid;
begin
  select owner_id into owner from families where id = p_family_id;
  if owner is null or not app.is_member(p_family_id) then
    raise exception 'not a member of this space' using errcode = '42501';
  end if;
  if p_account_id = me then raise exception 'no direct thread with yourself' using errcode = '22023'; end if;
  if not exists (select 1 from family_members where family_id = p_family_id and account_id = p_account_id) then
    raise exception 'this person is not a member of the space' using errcode = '22023';
  end if;
  if me <> owner and p_account_id <> owner then
    raise exception 'a direct thread is possible only with the owner' using errcode = '42501';
  end if;
  select c.id into conv from conversations c
  where c.family_id = p_family_id and c.kind = 'direct'
    and exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'human' and x.member_id = me)
    and exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'human' and x.member_id = p_account_id)
    and not exists (select 1 from conversation_members x where x.conversation_id = c.id
                    and (x.member_kind = 'agent' or x.member_id not in (me, p_account_id)))
  order by c.created_at limit 1;
  if conv is not null or not p_create then return conv; end if;
  insert into conversations (family_id, kind, title, created_by) values (p_family_id, 'direct', null, me)
  returning id into conv;
  insert into conversation_members (conversation_id, member_kind, member_id) values (conv, 'human', p_account_id)
  on conflict do nothing;
  return conv;
end $$;

create function public.archive_conversation(p_conversation_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(app.thread_family(p_conversation_id)) then
    raise exception 'only the owner archives threads' using errcode = '42501';
  end if;
  update conversations set archived_at = coalesce(archived_at, now()) where id = p_conversation_id;
end $$;

create function public.restore_conversation(p_conversation_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(app.thread_family(p_conversation_id)) then
    raise exception 'only the owner restores threads' using errcode = '42501';
  end if;
  update conversations set archived_at = null where id = p_conversation_id;
end $$;

-- Invitations: made by the invite function (with the caller's rights checked here), accepted
-- with the link's token or by the invited address.
create function app.create_family_invitation(p_family_id uuid, p_email text, p_whole_family boolean,
                                             p_conversation_ids uuid[], p_token_hash text)
returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare inv uuid; addr text := lower(trim(p_email));
begin
  if not app.is_admin(p_family_id) then raise exception 'only the owner and administrators invite' using errcode = '42501'; end if;
  if addr !~ '^[^@\s]+@[^@\s]+$' then raise exception 'not an e-mail address' using errcode = '22023'; end if;
  if not p_whole_family and (coalesce(cardinality(p_conversation_ids), 0) = 0 or exists (
       select 1 from unnest(p_conversation_ids) g left join conversations c on c.id = g
       where c.id is null or c.family_id <> p_family_id or c.kind <> 'group')) then
    raise exception 'choose groups of this space' using errcode = '22023';
  end if;
  delete from family_invitations where family_id = p_family_id and lower(email) = addr and accepted_at is null;
  insert into family_invitations (family_id, email, scope, conversation_ids, invited_by)
  values (p_family_id, addr, case when p_whole_family then 'family' else 'groups' end,
          case when p_whole_family then '{}' else p_conversation_ids end, auth.uid())
  returning id into inv;
  insert into app.invitation_tokens (invitation_id, token_hash) values (inv, p_token_hash);
  return inv;
end $$;
grant execute on function app.create_family_invitation(uuid, text, boolean, uuid[], text) to authenticated, service_role;

create function app.join_by_invitation(inv family_invitations) returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not exists (select 1 from family_members where family_id = inv.family_id and account_id = auth.uid()) then
    -- The invitation already holds its place against the plan.
    update family_invitations set accepted_at = now() where id = inv.id;
    -- A newcomer starts with what the space's arrival settings say at this moment.
    insert into family_members (family_id, account_id, role, scope, agent_powers, clearance, arrival_reply_mode)
    select inv.family_id, auth.uid(), 'member', inv.scope, f.arrival_agent_powers, f.arrival_clearance, f.arrival_reply_mode
    from families f where f.id = inv.family_id;
    if inv.scope = 'groups' then
      insert into conversation_members (conversation_id, member_kind, member_id)
      select g, 'human', auth.uid() from unnest(inv.conversation_ids) g
      join conversations c on c.id = g and c.family_id = inv.family_id
      on conflict do nothing;
    end if;
  else
    update family_invitations set accepted_at = now() where id = inv.id;
  end if;
  return inv.family_id;
end $$;

create function public.accept_family_invitation(p_token text) returns uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare inv family_invitations;
begin
  select i.* into inv from family_invitations i join app.invitation_tokens t on t.invitation_id = i.id
  where t.token_hash = encode(sha256(convert_to(coalesce(p_token, ''), 'UTF8')), 'hex');
  if inv.id is null then raise exception 'this invitation does not exist' using errcode = '22023'; end if;
  if inv.accepted_at is not null then raise exception 'this invitation was already accepted' using errcode = '22023'; end if;
  if inv.expires_at < now() then raise exception 'this invitation has expired' using errcode = '22023'; end if;
  if lower(inv.email) is distinct from lower(coalesce(auth.email(), '')) then
    raise exception 'this invitation is for another address' using errcode = '42501';
  end if;
  return app.join_by_invitation(inv);
end $$;

create function public.accept_my_invitations() returns setof uuid
language plpgsql security definer set search_path = public, pg_temp as $$
declare inv family_invitations;
begin
  if coalesce(auth.email(), '') = '' then return; end if;
  for inv in select * from family_invitations
             where lower(email) = lower(auth.email()) and accepted_at is null and expires_at > now()
             order by created_at loop
    return next app.join_by_invitation(inv);
  end loop;
end $$;

create function public.delete_my_account() returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if exists (select 1 from family_members m join families f on f.id = m.family_id
             where f.owner_id = auth.uid() and m.account_id <> auth.uid()) then
    raise exception 'other people are in your space: remove them first' using errcode = '42501';
  end if;
  delete from families where owner_id = auth.uid();
  delete from auth.users where id = auth.uid();
end $$;

-- The access card's answer; an allowed tag or connector becomes a grant of the agent.
create function public.answer_access_request(p_message_id uuid, p_allow boolean, p_scope text default 'once')
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare m messages; fam uuid; g jsonb;
begin
  select * into m from messages where id = p_message_id;
  fam := app.thread_family(m.conversation_id);
  if m.id is null or not app.can_read_message(p_message_id) then raise exception 'no such message' using errcode = '22023'; end if;
  if not app.is_owner(fam) then raise exception 'only the owner answers access requests' using errcode = '42501'; end if;
  if m.kind <> 'card' or m.card -> 'grant' is null then raise exception 'not an access request' using errcode = '22023'; end if;
  if p_allow and p_scope not in ('once', 'always') then raise exception 'scope is once or always' using errcode = '22023'; end if;
  g := m.card -> 'grant';
  update messages set card = card || jsonb_build_object('answer',
    case when not p_allow then 'denied' else p_scope end) where id = p_message_id;
  if p_allow and m.sender_kind = 'agent' and m.sender_id is not null then
    insert into agent_grants (agent_id, kind, target, mode, scope, granted_by)
    values (m.sender_id, coalesce(g ->> 'kind', 'connector'), g ->> 'target',
            coalesce(nullif(g ->> 'mode', ''), 'read'), p_scope, auth.uid());
  end if;
end $$;

create function public.retry_message(p_message_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare m messages;
begin
  select * into m from messages where id = p_message_id;
  if m.id is null or not app.can_read_message(p_message_id) then raise exception 'no such message' using errcode = '22023'; end if;
  if m.dispatch_status <> 'error' then return; end if;
  update runner_jobs set status = 'pending', error = null, started_at = null, finished_at = null
  where message_id = p_message_id and status = 'error';
end $$;

-- Message hits: matched runs of the excerpt stand between U+E000 and U+E001.
create function app.excerpt(txt text, q text) returns text language sql immutable as $$
  select case
    when coalesce(q, '') = '' or txt is null then left(txt, 200)
    else regexp_replace(
      substr(txt, greatest(1, strpos(lower(txt), lower(q)) - 60), 200),
      '(' || regexp_replace(q, '([.^$|?*+()\[\]{}\\])', '\\\1', 'g') || ')',
      U&'\E000' || '\1' || U&'\E001', 'gi')
  end
$$;

create function public.search_messages(p_family_id uuid, p_tag_id uuid default null, p_query text default null,
                                       p_limit integer default 100, p_favourites boolean default false)
returns table (message_id uuid, conversation_id uuid, conversation_kind text, conversation_title text,
               sender_kind text, sender_id uuid, created_at timestamptz, excerpt text)
language sql stable security invoker set search_path = public, pg_temp as $$
  select m.id, c.id, c.kind, c.title, m.sender_kind, m.sender_id, m.created_at,
         app.excerpt(coalesce(m.body, m.transcript, ''), nullif(trim(p_query), ''))
  from messages m join conversations c on c.id = m.conversation_id
  where c.family_id = p_family_id
    and (p_tag_id is null or exists (select 1 from message_tags t where t.message_id = m.id and t.tag_id = p_tag_id))
    and (nullif(trim(p_query), '') is null
         or strpos(lower(coalesce(m.body, '') || ' ' || coalesce(m.transcript, '')), lower(trim(p_query))) > 0)
    and (not coalesce(p_favourites, false)
         or exists (select 1 from message_favourites f where f.message_id = m.id and f.account_id = auth.uid()))
  order by m.created_at desc, m.id desc
  limit least(greatest(coalesce(p_limit, 100), 1), 500)
$$;

create function public.mentions_of(p_family_id uuid, p_system text, p_object_kind text, p_object_id text,
                                   p_limit integer default 50)
returns table (message_id uuid, conversation_id uuid, conversation_kind text, conversation_title text,
               sender_kind text, sender_id uuid, created_at timestamptz, excerpt text)
language sql stable security invoker set search_path = public, pg_temp as $$
  select m.id, c.id, c.kind, c.title, m.sender_kind, m.sender_id, m.created_at,
         app.excerpt(coalesce(m.body, m.transcript, ''), null)
  from message_mentions x
  join messages m on m.id = x.message_id
  join conversations c on c.id = m.conversation_id
  where x.family_id = p_family_id and x.system = p_system and x.object_kind = p_object_kind
    and x.object_id = p_object_id
  order by m.created_at desc
  limit least(greatest(coalesce(p_limit, 50), 1), 500)
$$;

-- A tag as lists show it: `name` is the owner's rename when there is one.
create function app.tag_shown(t tags) returns tags language sql stable as $$
  select jsonb_populate_record(t, jsonb_build_object('name', coalesce(nullif(trim(t.renamed_name), ''), t.name)))
$$;

create function public.list_tags(p_family_id uuid, p_limit integer default 40) returns setof tags
language sql stable security invoker set search_path = public, pg_temp as $$
  select s.* from tags t cross join lateral app.tag_shown(t) s where t.family_id = p_family_id
  order by t.message_count desc, t.last_message_at desc nulls last, t.name
  limit least(greatest(coalesce(p_limit, 40), 1), 5000)
$$;

-- One record each: the page reads these as objects.
create function public.space_plan_use(p_family_id uuid, out people integer, out agents integer, out invitations integer)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_member(p_family_id) then raise exception 'not a member of this space' using errcode = '42501'; end if;
  people := (select count(*)::integer from family_members m where m.family_id = p_family_id);
  agents := (select count(*)::integer from public.agents a where a.family_id = p_family_id and a.active);
  invitations := (select count(*)::integer from family_invitations i
    where i.family_id = p_family_id and i.accepted_at is null and i.expires_at > now());
end $$;

create function app.agent_direct_threads(ag uuid) returns setof uuid language sql stable as $$
  select c.id from conversations c
  where c.kind = 'direct'
    and exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'agent' and x.member_id = ag)
    and not exists (select 1 from conversation_members x where x.conversation_id = c.id and x.member_kind = 'agent' and x.member_id <> ag)
$$;

create function public.agent_footprint(p_agent_id uuid, out direct_messages integer, out watches integer,
                                       out memories integer, out publication_key text, out kept_messages integer)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_admin(app.agent_family(p_agent_id)) then raise exception 'no such agent' using errcode = '42501'; end if;
  direct_messages := (select count(*)::integer from messages m where m.conversation_id in (select app.agent_direct_threads(p_agent_id)));
  watches := (select count(*)::integer from agent_watches w where w.agent_id = p_agent_id and w.active);
  memories := (select count(*)::integer from agent_memories x where x.agent_id = p_agent_id and x.active);
  publication_key := (select a.publication_key from agents a where a.id = p_agent_id);
  kept_messages := (select count(*)::integer from messages m where m.sender_kind = 'agent' and m.sender_id = p_agent_id
    and m.conversation_id not in (select app.agent_direct_threads(p_agent_id)));
end $$;

create function public.archive_agent(p_agent_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_admin(app.agent_family(p_agent_id)) then raise exception 'no such agent' using errcode = '42501'; end if;
  update agent_watches set active = false where agent_id = p_agent_id;
  update agents set active = false, published = false where id = p_agent_id;
  update conversations set archived_at = coalesce(archived_at, now())
  where id in (select app.agent_direct_threads(p_agent_id));
end $$;

create function public.restore_agent(p_agent_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_admin(app.agent_family(p_agent_id)) then raise exception 'no such agent' using errcode = '42501'; end if;
  update agents set active = true where id = p_agent_id;
  update conversations set archived_at = null where id in (select app.agent_direct_threads(p_agent_id));
end $$;

-- Group messages stay, signed with the name and picture the trigger kept on them.
create function public.delete_agent(p_agent_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_admin(app.agent_family(p_agent_id)) then raise exception 'no such agent' using errcode = '42501'; end if;
  delete from conversations where id in (select app.agent_direct_threads(p_agent_id));
  delete from conversation_members where member_kind = 'agent' and member_id = p_agent_id;
  delete from agents where id = p_agent_id;
end $$;

-- The last seven days of each person (other than the owner) with each agent: `said`, the
-- agent's answers to the person's messages; `answered`, the person's messages it answered;
-- `held`, its reply drafts for the person still waiting for the owner.
create function public.space_week(p_family_id uuid)
returns table (account_id uuid, agent_id uuid, said integer, answered integer, held integer, last_at timestamptz)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(p_family_id) then raise exception 'only the owner sees the week' using errcode = '42501'; end if;
  return query
    with recent as (
      select m.* from messages m join conversations c on c.id = m.conversation_id
      where c.family_id = p_family_id and m.created_at > now() - interval '7 days' and m.sender_kind = 'agent'
    ), figures as (
      select p.sender_id as person, a.sender_id as agent, a.id as said_id, p.id as asked_id, null::uuid as held_id, a.created_at as at
      from recent a join messages p on p.id = a.reply_to
      where p.sender_kind = 'human' and coalesce(a.card ->> 'kind', '') <> 'reply_draft'
      union all
      select (d.card ->> 'for')::uuid, d.sender_id, null, null, d.id, d.created_at
      from recent d
      where d.card ->> 'kind' = 'reply_draft' and not d.card ? 'answer'
        and d.card ->> 'for' ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
    )
    select x.person, x.agent, count(distinct x.said_id)::integer, count(distinct x.asked_id)::integer,
           count(distinct x.held_id)::integer, max(x.at)
    from figures x
    join family_members fm on fm.family_id = p_family_id and fm.account_id = x.person
    join families f on f.id = p_family_id and f.owner_id <> x.person
    where x.agent is not null
    group by x.person, x.agent;
end $$;

create function public.conversation_footprint(p_conversation_id uuid, out messages integer, out attachments integer)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  if not app.can_see_thread(p_conversation_id) then raise exception 'no such thread' using errcode = '42501'; end if;
  messages := (select count(*)::integer from public.messages m where m.conversation_id = p_conversation_id);
  attachments := (select count(distinct a)::integer from public.messages m, unnest(m.attachment_ids) a
    where m.conversation_id = p_conversation_id);
end $$;

grant execute on all functions in schema public to authenticated, service_role;
grant execute on all functions in schema app to authenticated, service_role;
