-- The message search, written so that it reads only what its answer needs: the caller's
-- threads of the space are computed once, a trigram index finds the messages that hold the
-- words (or the newest messages are walked until the page is full, when the words are
-- common), and excerpts are made for the returned page alone. What it finds and who sees
-- what are unchanged: a case-insensitive substring of the body and transcript, among the
-- messages the caller reads, newest first.

-- pg_trgm lives in a schema of its own, so that its functions are no procedures of the data API.
create schema if not exists extensions;
create extension if not exists pg_trgm with schema extensions;

-- The searched text of a message; the search names it by this very expression.
create index if not exists messages_search_text on messages
  using gin ((lower(coalesce(body, '') || ' ' || coalesce(transcript, ''))) extensions.gin_trgm_ops);
-- Newest first across threads: a common word fills its page from the first rows walked.
create index if not exists messages_newest on messages (created_at desc, id desc);

-- A text as a LIKE pattern that finds it literally anywhere: "%", "_" and "\" lose their powers.
create function app.contains_pattern(q text) returns text language sql immutable strict as $$
  select '%' || replace(replace(replace(q, '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$;

-- The page of a search: the ids of the newest messages of the space that the caller reads and
-- that match. It runs as the table owner because, under row-level security, the planner
-- neither uses an index for LIKE nor reads the column statistics for it (LIKE is not
-- leakproof), so it would read every message of the space. The read rule is therefore written
-- out here, the same as the messages' read policy: the caller's threads of the space, and reply
-- drafts only for the space's owner. search_messages reads the page again under the policies.
create function app.search_page(p_family_id uuid, p_tag_id uuid, p_query text, p_favourites boolean, p_limit integer)
returns table (id uuid)
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  threads uuid[] := array(select c.id from conversations c
                          where c.family_id = p_family_id and c.id = any ((select app.my_threads())::uuid[]));
  owner boolean := p_family_id = any (app.my_owned_spaces());
  statement text := $sql$
    select m.id from messages m
    where m.conversation_id = any ($1)
      and ($2 or coalesce(m.card ->> 'kind', '') <> 'reply_draft')$sql$;
begin
  if cardinality(threads) = 0 then return; end if;
  -- Only the conditions asked for are written, each a plain conjunct (so that the tag and the
  -- favourites become joins). The values go apart from the text, and the statement is planned
  -- with them, so that the planner sees how common the words, the tag or the favourites are,
  -- and walks the newest messages or reads the indexes accordingly.
  if p_query is not null then
    statement := statement || $sql$
      and lower(coalesce(m.body, '') || ' ' || coalesce(m.transcript, '')) like app.contains_pattern(lower($3))$sql$;
  end if;
  if p_tag_id is not null then
    statement := statement || $sql$
      and m.id in (select t.message_id from message_tags t where t.tag_id = $4)$sql$;
  end if;
  if p_favourites then
    statement := statement || $sql$
      and m.id in (select f.message_id from message_favourites f where f.account_id = $5)$sql$;
  end if;
  return query execute statement || $sql$
    order by m.created_at desc, m.id desc
    limit $6$sql$
    using threads, owner, p_query, p_tag_id, auth.uid(), p_limit;
end $$;

grant execute on function app.contains_pattern(text), app.search_page(uuid, uuid, text, boolean, integer)
  to authenticated, service_role;

-- A message's tags are readable with the message: the same rule as before, set-wise, for the
-- read of the hits' further tags that a search limited to several tags makes.
drop policy message_tags_read on message_tags;
create policy message_tags_read on message_tags for select using (
  exists (select 1 from messages m
          where m.id = message_id
            and m.conversation_id = any ((select app.my_threads())::uuid[])
            and (coalesce(m.card ->> 'kind', '') <> 'reply_draft'
                 or m.conversation_id = any ((select app.my_owned_threads())::uuid[]))));

-- Run as the caller: the page's rows are read again under the read policies of messages and
-- threads, and excerpts are made for those rows only.
create or replace function public.search_messages(p_family_id uuid, p_tag_id uuid default null, p_query text default null,
                                                  p_limit integer default 100, p_favourites boolean default false)
returns table (message_id uuid, conversation_id uuid, conversation_kind text, conversation_title text,
               sender_kind text, sender_id uuid, created_at timestamptz, excerpt text)
language sql stable security invoker set search_path = public, pg_temp as $$
  select m.id, c.id, c.kind, c.title, m.sender_kind, m.sender_id, m.created_at,
         app.excerpt(coalesce(m.body, m.transcript, ''), nullif(trim(p_query), ''))
  from app.search_page(p_family_id, p_tag_id, nullif(trim(p_query), ''), coalesce(p_favourites, false),
                       least(greatest(coalesce(p_limit, 100), 1), 500)) p
  join messages m on m.id = p.id
  join conversations c on c.id = m.conversation_id
  order by m.created_at desc, m.id desc
$$;
