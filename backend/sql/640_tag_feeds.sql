-- Newer: tag feeds, the cards of a feed, and the tags of a thread or near a tag.
create function public.tag_feed(p_family_id uuid, p_tag_ids uuid[] default '{}', p_before timestamptz default null,
                                p_before_id uuid default null, p_limit integer default 50,
                                p_favourites boolean default false, p_conversation_id uuid default null,
                                p_agent_id uuid default null, p_person_id uuid default null)
returns setof messages
language sql stable security invoker set search_path = public, pg_temp as $$
  select m.* from messages m join conversations c on c.id = m.conversation_id
  where c.family_id = p_family_id
    and (coalesce(cardinality(p_tag_ids), 0) = 0 or (
          select count(distinct t.tag_id) from message_tags t
          where t.message_id = m.id and t.tag_id = any(p_tag_ids)) = cardinality(p_tag_ids))
    and (p_before is null or m.created_at < p_before
         or (m.created_at = p_before and p_before_id is not null and m.id < p_before_id))
    and (not coalesce(p_favourites, false)
         or exists (select 1 from message_favourites f where f.message_id = m.id and f.account_id = auth.uid()))
    and (p_conversation_id is null or m.conversation_id = p_conversation_id)
    and (p_agent_id is null or (m.sender_kind = 'agent' and m.sender_id = p_agent_id))
    and (p_person_id is null or (m.sender_kind = 'human' and m.sender_id = p_person_id))
  order by m.created_at desc, m.id desc
  limit least(greatest(coalesce(p_limit, 50), 1), 500)
$$;

-- The outside objects cited by a feed's messages (those carrying every tag of the feed), keyed
-- "system/kind/id", newest citation first.
create function public.tag_cards(p_family_id uuid, p_tag_ids uuid[] default '{}', p_before timestamptz default null,
                                 p_before_key text default null, p_limit integer default 50)
returns table (key text, url text, last_cited_at timestamptz, message_count integer,
               last_conversation_id uuid, last_message_id uuid)
language sql stable security invoker set search_path = public, pg_temp as $$
  with cited as (
    select x.system || '/' || x.object_kind || '/' || x.object_id as key, m.id, m.conversation_id, m.created_at, x.url
    from message_mentions x join messages m on m.id = x.message_id
    where x.family_id = p_family_id
      and (coalesce(cardinality(p_tag_ids), 0) = 0 or (
            select count(distinct t.tag_id) from message_tags t
            where t.message_id = m.id and t.tag_id = any(p_tag_ids)) = cardinality(p_tag_ids))
  ), grouped as (
    select key, max(created_at) as last_cited_at, count(*)::integer as message_count,
           (array_agg(conversation_id order by created_at desc, id desc))[1] as last_conversation_id,
           (array_agg(id order by created_at desc, id desc))[1] as last_message_id,
           (array_agg(url order by created_at desc, id desc) filter (where url is not null))[1] as cited_url
    from cited group by key
  )
  -- The linked tag's address when there is one, else the address the latest citation wrote.
  select g.key, coalesce(o.url, g.cited_url), g.last_cited_at, g.message_count, g.last_conversation_id, g.last_message_id
  from grouped g
  left join lateral (select t.url from tag_objects t
                     where t.family_id = p_family_id
                       and t.system || '/' || t.object_kind || '/' || t.object_id = g.key limit 1) o on true
  where p_before is null or g.last_cited_at < p_before
     or (g.last_cited_at = p_before and p_before_key is not null and g.key < p_before_key)
  order by g.last_cited_at desc, g.key desc
  limit least(greatest(coalesce(p_limit, 50), 1), 500)
$$;

-- The bars leave hidden tags out too, and show renamed tags by their new name.
create function public.thread_tags(p_conversation_id uuid, p_limit integer default 20) returns setof tags
language sql stable security invoker set search_path = public, pg_temp as $$
  select s.* from tags t cross join lateral app.tag_shown(t) s
  where not t.hidden and exists (select 1 from message_tags mt join messages m on m.id = mt.message_id
                where mt.tag_id = t.id and m.conversation_id = p_conversation_id)
  order by t.message_count desc, t.name
  limit least(greatest(coalesce(p_limit, 20), 1), 500)
$$;

create function public.related_tags(p_tag_id uuid, p_limit integer default 12) returns setof tags
language sql stable security invoker set search_path = public, pg_temp as $$
  select s.* from (
    select mt.tag_id, count(*) as n from message_tags mt
    where mt.tag_id <> p_tag_id and mt.message_id in (select message_id from message_tags where tag_id = p_tag_id)
    group by mt.tag_id
  ) r join tags t on t.id = r.tag_id cross join lateral app.tag_shown(t) s
  where not t.hidden
  order by r.n desc, t.name
  limit least(greatest(coalesce(p_limit, 12), 1), 500)
$$;

grant execute on function public.tag_feed(uuid, uuid[], timestamptz, uuid, integer, boolean, uuid, uuid, uuid),
  public.tag_cards(uuid, uuid[], timestamptz, text, integer), public.thread_tags(uuid, integer),
  public.related_tags(uuid, integer) to authenticated, service_role;
