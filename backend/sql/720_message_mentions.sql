-- Outside objects named in messages: CRM records and Notion pages, read from the addresses a
-- message writes (its text, a voice message's transcript, a card's page or artifact address).
-- Each is kept once per message, with the address as written, so that the objects' mentions,
-- a tag's cards and the recently named contacts follow new messages.
-- (The address column is made with the table; a database made before it gets it here.)
alter table message_mentions add column if not exists url text;
create unique index if not exists message_mentions_once on message_mentions (message_id, system, object_kind, object_id);

-- A CRM address: https, path "/c/<company>/…/<contacts|segments|deals|sales|documents|purchases>/<id>"
-- (the first such segment after the company that is followed by a UUID).
create function app.crm_object(url text, out object_kind text, out object_id text, out scope_id text)
language plpgsql immutable as $$
declare
  uuid_rule constant text := '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$';
  kinds constant jsonb := '{"contacts": "contact", "segments": "segment", "deals": "deal",
                            "sales": "document", "documents": "document", "purchases": "document"}';
  path text := substring(url from '^[hH][tT][tT][pP][sS]://[^/?#[:space:]]+(/[^?#]*)');
  seg text[];
begin
  if path is null then return; end if;
  seg := array(select s from regexp_split_to_table(path, '/') s where s <> '');
  if coalesce(array_length(seg, 1), 0) < 4 or seg[1] <> 'c' or seg[2] !~ uuid_rule then return; end if;
  for i in 3 .. array_length(seg, 1) - 1 loop
    if kinds ? seg[i] and seg[i + 1] ~ uuid_rule then
      object_kind := kinds ->> seg[i];
      object_id := lower(seg[i + 1]);
      scope_id := lower(seg[2]);
      return;
    end if;
  end loop;
end $$;

-- A Notion page address: on Notion's hosts, the page id is the query's p or the last path
-- segment ending in 32 hexadecimal digits (plain or in 8-4-4-4-12 groups), lower-cased.
create function app.notion_page(url text) returns text language plpgsql immutable as $$
declare
  parts text[] := regexp_match(url, '^[hH][tT][tT][pP][sS]://([^/?#:[:space:]]+)(?::[0-9]+)?(/[^?#]*)?(\?[^#]*)?');
  host text := lower(parts[1]);
  last text;
  p text;
begin
  if parts is null or not (host in ('notion.so', 'www.notion.so', 'notion.com', 'www.notion.com')
                           or host ~ '\.(notion\.site|notion\.so|notion\.com)$') then
    return null;
  end if;
  p := substring(parts[3] from '[?&]p=([^&]*)');
  if p ~* '[0-9a-f]{32}$' then return lower(right(p, 32)); end if;
  last := (select s from regexp_split_to_table(coalesce(parts[2], ''), '/') with ordinality x(s, n)
           where s <> '' order by n desc limit 1);
  last := replace(replace(last, '%2D', '-'), '%2d', '-');
  if last ~* '[0-9a-f]{32}$' then return lower(right(last, 32)); end if;
  if last ~* '[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    return lower(replace(right(last, 36), '-', ''));
  end if;
  return null;
end $$;

-- The https addresses a message writes (in its first 100,000 characters), trailing punctuation
-- left out.
create function app.message_addresses(m messages) returns setof text language sql immutable as $$
  select distinct regexp_replace(a[1], '[.,;:!?)\]}>''"]+$', '')
  from regexp_matches(left(concat_ws(' ', m.body, m.transcript,
                                case when jsonb_typeof(m.card -> 'page') = 'string' then m.card ->> 'page' end,
                                m.card -> 'page' ->> 'url', m.card ->> 'url', m.card -> 'artifact' ->> 'url'), 100000),
                      '([hH][tT][tT][pP][sS]://[^[:space:]<>"`]+)', 'g') a
$$;

create function app.mention_message(m messages) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare fam uuid := app.thread_family(m.conversation_id);
begin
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

create function app.message_mentioning() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform app.mention_message(new);
  return new;
end $$;
create trigger message_mentioning after insert or update of body, transcript, card on messages
  for each row execute function app.message_mentioning();

alter function app.message_addresses(messages) set jit = off;
alter function app.mention_message(messages) set jit = off;

revoke execute on function app.mention_message(messages) from public, anon, authenticated;
grant execute on function app.crm_object(text), app.notion_page(text), app.message_addresses(messages)
  to authenticated, service_role;
