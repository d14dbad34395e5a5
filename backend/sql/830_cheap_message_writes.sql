-- A plain message is written often and finds nothing to tag, mention or route by keyword, so
-- the work its triggers do is skipped where the text shows it can find nothing, and the text
-- helpers keep their plans for the connection. What each trigger finds is unchanged.

-- The text helpers as PL/pgSQL: a SQL function called from a trigger's statement is parsed and
-- planned again on every call, a PL/pgSQL one plans its query once per connection. Same queries.
create or replace function app.text_slugs(txt text, most integer) returns setof text
language plpgsql immutable set jit = off as $$
begin
  return query
  with phrases as (
    select p, pn
    from regexp_split_to_table(
           regexp_replace(app.fold(coalesce(txt, '')), '[^[:space:]]*(?:[/\\@]|[.:][a-z0-9])[^[:space:]]*', ' ', 'g'),
           '[^a-z0-9 \t\u00a0''’_-]+') with ordinality as x(p, pn)
  ), words as (
    select pn, wn, app.word_slug(w) as w
    from phrases, regexp_split_to_table(p, '[ \t\u00a0''’_-]+') with ordinality as y(w, wn)
    where w <> ''
  ), followed as (
    select w, lead(w, 1) over o as w1, lead(w, 2) over o as w2, lead(w, 3) over o as w3, lead(w, 4) over o as w4,
           lead(w, 5) over o as w5, lead(w, 6) over o as w6, lead(w, 7) over o as w7
    from words window o as (partition by pn order by wn)
  )
  select distinct s from followed,
    unnest((array[w, w || '-' || w1, w || '-' || w1 || '-' || w2, w || '-' || w1 || '-' || w2 || '-' || w3,
                  w || '-' || w1 || '-' || w2 || '-' || w3 || '-' || w4,
                  w || '-' || w1 || '-' || w2 || '-' || w3 || '-' || w4 || '-' || w5,
                  w || '-' || w1 || '-' || w2 || '-' || w3 || '-' || w4 || '-' || w5 || '-' || w6,
                  w || '-' || w1 || '-' || w2 || '-' || w3 || '-' || w4 || '-' || w5 || '-' || w6 || '-' || w7])
           [1:least(greatest(coalesce(most, 1), 1), 8)]) as s
  where s is not null;
end $$;

-- Every hashtag starts with "#": a text without one has none.
create or replace function app.hashtags_of(txt text) returns setof text
language plpgsql immutable set jit = off as $$
begin
  if strpos(coalesce(txt, ''), '#') = 0 then return; end if;
  return query
  select name from (
    select distinct on (lower(name)) name, n
    from (
      select trim(trailing '-_' from trim(regexp_replace(coalesce(m[1], m[2]), '\s+', ' ', 'g'))) as name, n
      from regexp_matches(coalesce(txt, ''), '(?:^|[[:space:](\[{])#(?:"([^"\n\r]*)"|([[:alnum:]_-]+))', 'g')
           with ordinality as x(m, n)
    ) h
    where name ~ '[[:alpha:]]' and char_length(name) <= 80
    order by lower(name), n
  ) once order by n;
end $$;

-- The hashtags are read once, and only when the text has a "#".
create or replace function app.tag_message(m messages) returns void
language plpgsql security definer set search_path = public, pg_temp set jit = off as $$
declare
  fam uuid := app.thread_family(m.conversation_id);
  txt text := app.message_text(m);
  hashtags text[];
  owner_writes boolean;
  most integer;
begin
  if fam is null or nullif(trim(txt), '') is null then return; end if;
  hashtags := array(select h from app.hashtags_of(txt) h);
  owner_writes := m.sender_kind = 'human'
    and m.sender_id = (select f.owner_id from families f where f.id = fam);
  if owner_writes and cardinality(hashtags) > 0 then
    insert into tags (family_id, name, slug)
    select fam, h, app.slug_of(h) from unnest(hashtags) with ordinality as x(h, n)
    where app.slug_of(h) <> ''
    order by n
    on conflict (family_id, slug) do nothing;
  end if;
  select max(array_length(string_to_array(t.slug, '-'), 1)) into most from tags t where t.family_id = fam;
  if most is null then return; end if;
  -- The slugs the text writes, looked up in the space's tags by their key.
  insert into message_tags (message_id, tag_id)
  select m.id, t.id from tags t
  where t.family_id = fam
    and t.slug = any (array(select app.slug_of(h) from unnest(hashtags) h) || array(select app.text_slugs(txt, most)))
  on conflict do nothing;
end $$;

-- The most words a tag of the space has, read from an index instead of all its tags.
create index if not exists tags_words on tags (family_id, (array_length(string_to_array(slug, '-'), 1)));

-- Every address found starts with "https://" in some case: a text without one mentions nothing.
create or replace function app.mention_message(m messages) returns void
language plpgsql security definer set search_path = public, pg_temp set jit = off as $$
declare fam uuid;
begin
  if strpos(lower(concat_ws(' ', m.body, m.transcript,
                            case when jsonb_typeof(m.card -> 'page') = 'string' then m.card ->> 'page' end,
                            m.card -> 'page' ->> 'url', m.card ->> 'url', m.card -> 'artifact' ->> 'url')),
            'https://') = 0 then
    return;
  end if;
  fam := app.thread_family(m.conversation_id);
  if fam is null then return; end if;
  insert into message_mentions (family_id, message_id, system, object_kind, object_id, scope_id, url, created_at)
  select fam, m.id, o.system, o.object_kind, o.object_id, o.scope_id, o.url, m.created_at
  from (
    select distinct on (system, object_kind, object_id) * from (
      select 'tamo' as system, c.object_kind, c.object_id, c.scope_id, a as url
      from app.message_addresses(m) a cross join lateral app.crm_object(a) c
      where c.object_id is not null
      union all
      select 'notion', 'page', app.notion_page(a), null, a
      from app.message_addresses(m) a where app.notion_page(a) is not null
    ) found
  ) o
  on conflict (message_id, system, object_kind, object_id) do nothing;
end $$;

-- The text's words are read only when an agent of the thread has keywords to order by, and a
-- name is looked for by pattern only when the text holds it at all.
create or replace function app.answering_agents(conv uuid, txt text, reply uuid)
returns table (agent_id uuid, rule text)
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  t text := lower(coalesce(txt, ''));
  words text[] := '{}';
begin
  if strpos(t, '@all') > 0 and t ~ '(^|[^[:alnum:]])@all([^[:alnum:]]|$)' then
    return query select c.id, 'all'::text from app.thread_agents(conv) c order by c.ord nulls last, c.handle;
    return;
  end if;
  return query
    select c.id, 'mention'::text from app.thread_agents(conv) c
    where (strpos(t, c.handle) > 0 or strpos(t, c.first_name) > 0)
      and t ~ ('(^|[^[:alnum:]])@?(' || regexp_replace(c.handle, '([^a-z0-9_])', '\\\1', 'g') || '|'
               || regexp_replace(c.first_name, '([^[:alnum:] ])', '\\\1', 'g') || ')([^[:alnum:]]|$)')
    order by least(nullif(strpos(t, c.handle), 0), nullif(strpos(t, c.first_name), 0)) nulls last, c.ord nulls last;
  if found then return; end if;
  if reply is not null then
    return query select m.sender_id, 'reply'::text from messages m
      join app.thread_agents(conv) c on c.id = m.sender_id where m.id = reply and m.sender_kind = 'agent';
    if found then return; end if;
  end if;
  if exists (select 1 from app.thread_agents(conv) c join agents a on a.id = c.id where cardinality(a.keywords) > 0) then
    words := array(select app.text_slugs(left(txt, 100000), 4));
  end if;
  return query select c.id, case when (select kind from conversations where conversations.id = conv) = 'direct'
                                 then 'direct' else 'order' end
    from app.thread_agents(conv) c
    -- (The text's slugs are never empty, so an empty keyword slug matches none of them.)
    order by exists (select 1 from agents a, unnest(a.keywords) k
                     where a.id = c.id and app.slug_of(k) = any (words)) desc,
             c.ord nulls last, c.handle
    limit 1;
end $$;

create or replace function app.slug_of(name text) returns text
language plpgsql immutable as $$
begin
  return (select coalesce(string_agg(app.word_slug(w), '-' order by n), '')
          from regexp_split_to_table(app.fold(coalesce(name, '')), '[^a-z0-9]+') with ordinality as x(w, n)
          where w <> '');
end $$;

create or replace function app.thread_agents(conv uuid) returns table (id uuid, handle text, first_name text, ord integer)
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return query
    select a.id, lower(a.handle), lower(a.first_name), cm.answer_order
    from conversation_members cm join agents a on a.id = cm.member_id
    where cm.conversation_id = conv and cm.member_kind = 'agent' and a.active;
end $$;

create or replace function app.thread_has_active_agents(conv uuid) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return exists (select 1 from conversation_members cm join agents a on a.id = cm.member_id
                 where cm.conversation_id = conv and cm.member_kind = 'agent' and a.active);
end $$;

create or replace function app.reply_mode_of(p_agent_id uuid, p_account_id uuid) returns text
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select case when f.owner_id = p_account_id then 'direct'
                      else coalesce((select r.mode from app.reply_modes r where r.agent_id = p_agent_id and r.account_id = p_account_id),
                                    (select m.arrival_reply_mode from family_members m
                                     where m.family_id = a.family_id and m.account_id = p_account_id), 'direct') end
          from agents a join families f on f.id = a.family_id where a.id = p_agent_id);
end $$;
