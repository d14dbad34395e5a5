-- A tag's cards count only the messages people still see: an archived message neither counts
-- as a citation nor is the latest one a card opens its thread at. (Replaced only where the
-- cards are served at all, so that a back end without them stays without.)
do $outer$
begin
  if to_regprocedure('public.tag_cards(uuid, uuid[], timestamptz, text, integer)') is null then return; end if;
  create or replace function public.tag_cards(p_family_id uuid, p_tag_ids uuid[] default '{}', p_before timestamptz default null,
                                              p_before_key text default null, p_limit integer default 50)
  returns table (key text, url text, last_cited_at timestamptz, message_count integer,
                 last_conversation_id uuid, last_message_id uuid)
  language sql stable security invoker set search_path = public, pg_temp as $$
    with cited as (
      select x.system || '/' || x.object_kind || '/' || x.object_id as key, m.id, m.conversation_id, m.created_at, x.url
      from message_mentions x join messages m on m.id = x.message_id
      where x.family_id = p_family_id and m.archived_at is null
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
end $outer$;
