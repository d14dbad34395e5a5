-- What one caller can ask of the back end, bounded to what the caller may see and to sizes a
-- messenger needs.

-- A person's message is a message, not a file: its text is bounded (files go to storage), so
-- that no reader or search pays for megabytes of one writer's text. The back end's own
-- writers (agents' replies through the service key) are not bounded here.
create function app.message_size() returns trigger language plpgsql as $$
begin
  if not app.is_service()
     and (char_length(coalesce(new.body, '')) > 100000 or char_length(coalesce(new.transcript, '')) > 100000
          or octet_length(coalesce(new.card::text, '')) > 100000) then
    raise exception 'a message holds at most 100000 characters of text' using errcode = '22001';
  end if;
  return new;
end $$;
create trigger message_size before insert or update of body, transcript, card on messages
  for each row execute function app.message_size();

-- The preview answers as sending would, but never from a message the caller cannot read: a
-- reply to such a message previews as a message that answers nothing. Where reply modes are
-- offered, an agent silent for the caller is left out, as sending leaves it out.
do $$
declare silent text := case when to_regprocedure('app.reply_mode_of(uuid, uuid)') is null then ''
  else 'where app.reply_mode_of(a.agent_id, auth.uid()) is distinct from ''silent''' end;
begin
  execute format($f$
    create or replace function public.preview_answering_agents(p_conversation_id uuid, p_text text, p_reply_to uuid default null)
    returns table (agent_id uuid, rule text)
    language plpgsql stable security definer set search_path = public, pg_temp as $b$
    begin
      if not app.can_see_thread(p_conversation_id) then return; end if;
      return query select a.agent_id, a.rule from app.answering_agents(p_conversation_id, p_text,
        case when p_reply_to is not null and app.can_read_message(p_reply_to) then p_reply_to end) a %s;
    end $b$;
  $f$, silent);
end $$;

-- The spaces whose readable messages show a Notion page, newest showing first, with the
-- space's key: the notion-page function reads a page only with the key of a space in which
-- the caller saw it. Called as the caller, so only messages the caller reads count.
create function app.notion_page_families(p_page text) returns setof uuid
language sql stable security invoker set search_path = public, pg_temp as $$
  select c.family_id from messages m join conversations c on c.id = m.conversation_id
  where p_page ~ '^[0-9a-f]{32}$'
    and strpos(replace(lower(concat_ws(' ', m.body, m.transcript, m.card::text)), '-', ''), p_page) > 0
  group by c.family_id
  order by max(m.created_at) desc
$$;

-- The keys belong to a newer back end: the body is resolved when called.
create function app.connector_key_in(p_families uuid[], p_connector text) returns text
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select k.key from app.family_connector_keys k
          where k.connector = p_connector and k.family_id = any(p_families)
          order by array_position(p_families, k.family_id) limit 1);
end $$;
revoke execute on function app.connector_key_in(uuid[], text) from public, anon, authenticated;
grant execute on function app.connector_key_in(uuid[], text) to service_role;
grant execute on function app.notion_page_families(text) to authenticated, service_role;
