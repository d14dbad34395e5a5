-- Messages are tagged by the back end, with the slugs the page computes:
--  - every hashtag ("#" and a word, or several words between straight double quotes) tags the
--    message with the tag of its slug; a hashtag of the space's owner makes the tag when the
--    space has none of that slug;
--  - a tag of the space written as plain words (as the page shows it as a pill) tags it too,
--    so a tag made by name gathers every message that writes it.
-- Tags are only added, never taken away by a later edit.

-- The text folded as the page folds words: lower case, the letters of Latin scripts without
-- their accents and ligatures; what remains outside a-z and 0-9 has no fold and ends a word.
create function app.fold(txt text) returns text language sql immutable strict as $$
  select regexp_replace(
           normalize(translate(replace(replace(replace(replace(lower(txt), 'œ', 'oe'), 'æ', 'ae'), 'ß', 'ss'), 'þ', 'th'),
                               'øđðłŀħı', 'oddllhi'), NFD),
           '[\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]', '', 'g')
$$;

-- One folded word's slug: a plural's last letter dropped ("tags" → "tag", "class" stays).
create function app.word_slug(w text) returns text language sql immutable strict as $$
  select case when length(w) > 3 and w ~ '[sx]$' and w !~ 'ss$' then left(w, -1) else w end
$$;

-- A name's slug: its words' slugs joined with "-" ("" when no word is left).
-- (Replaces the plain slug of databases made before.)
create or replace function app.slug_of(name text) returns text language sql immutable as $$
  select coalesce(string_agg(app.word_slug(w), '-' order by n), '')
  from regexp_split_to_table(app.fold(coalesce(name, '')), '[^a-z0-9]+') with ordinality as x(w, n)
  where w <> ''
$$;

-- The hashtag names of a text, once each (in lower case), in order of appearance: white space
-- collapsed, trimmed, trailing "-" and "_" dropped, at least one letter, at most 80 characters.
create function app.hashtags_of(txt text) returns setof text language sql immutable as $$
  select name from (
    select distinct on (lower(name)) name, n
    from (
      select trim(trailing '-_' from trim(regexp_replace(coalesce(m[1], m[2]), '\s+', ' ', 'g'))) as name, n
      from regexp_matches(coalesce(txt, ''), '(?:^|[[:space:](\[{])#(?:"([^"\n\r]*)"|([[:alnum:]_-]+))', 'g')
           with ordinality as x(m, n)
    ) h
    where name ~ '[[:alpha:]]' and char_length(name) <= 80
    order by lower(name), n
  ) once order by n
$$;

-- Every slug of up to `most` (at most 8) consecutive words of a text, where words follow each
-- other with only spaces, tabs, no-break spaces, "-", "'", "’" or "_" between them. Words
-- inside addresses, paths, e-mail addresses and host names ("x.cafe-creme.y") count for none.
create function app.text_slugs(txt text, most integer) returns setof text language sql immutable as $$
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
  where s is not null
$$;

-- The words a message is tagged by: its text, a voice message's transcript, a card's title;
-- of a very long message (an agent's or the system's) its first 100,000 characters, as much as
-- a person may write.
create function app.message_text(m messages) returns text language sql immutable as $$
  select left(concat_ws(E'\n', m.body, m.transcript,
                        case when jsonb_typeof(m.card -> 'title') = 'string' then m.card ->> 'title' end), 100000)
$$;

create function app.tag_message(m messages) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  fam uuid := app.thread_family(m.conversation_id);
  txt text := app.message_text(m);
  owner_writes boolean;
  most integer;
begin
  if fam is null or nullif(trim(txt), '') is null then return; end if;
  owner_writes := m.sender_kind = 'human'
    and m.sender_id = (select f.owner_id from families f where f.id = fam);
  if owner_writes then
    insert into tags (family_id, name, slug)
    select fam, h, app.slug_of(h) from app.hashtags_of(txt) h
    where app.slug_of(h) <> ''
    on conflict (family_id, slug) do nothing;
  end if;
  select max(array_length(string_to_array(t.slug, '-'), 1)) into most from tags t where t.family_id = fam;
  if most is null then return; end if;
  insert into message_tags (message_id, tag_id)
  select m.id, t.id from tags t
  where t.family_id = fam
    and (t.slug = any (array(select app.slug_of(h) from app.hashtags_of(txt) h))
         or t.slug in (select app.text_slugs(txt, most)))
  on conflict do nothing;
end $$;

create function app.message_tagging() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  perform app.tag_message(new);
  return new;
end $$;
create trigger message_tagging after insert or update of body, transcript on messages
  for each row execute function app.message_tagging();

-- A tag made by name gathers the messages of its space that already write it.
create function app.gather_tag(t tags) returns void
language sql security definer set search_path = public, pg_temp as $$
  insert into message_tags (message_id, tag_id)
  select m.id, t.id from messages m join conversations c on c.id = m.conversation_id
  where c.family_id = t.family_id
    and (t.slug in (select app.text_slugs(app.message_text(m), array_length(string_to_array(t.slug, '-'), 1)))
         or t.slug = any (array(select app.slug_of(h) from app.hashtags_of(app.message_text(m)) h)))
  on conflict do nothing
$$;

-- (Replaces the plain one of databases made before.)
create or replace function public.create_tag(p_family_id uuid, p_name text) returns tags
language plpgsql security definer set search_path = public, pg_temp as $$
declare t tags; s text := app.slug_of(coalesce(p_name, ''));
begin
  -- Making tags is the owner's: a new tag also counts the messages that write it, in threads
  -- others may not read.
  if not app.is_owner(p_family_id) then raise exception 'only the owner makes tags' using errcode = '42501'; end if;
  if s = '' then raise exception 'a tag needs a name' using errcode = '22023'; end if;
  select * into t from tags where family_id = p_family_id and slug = s;
  if t.id is not null then return t; end if;
  insert into tags (family_id, name, slug) values (p_family_id, trim(p_name), s) returning * into t;
  perform app.gather_tag(t);
  select * into t from tags where id = t.id;
  return t;
end $$;

-- These read texts with many small steps the planner overestimates: compiling them to machine
-- code (JIT) would cost far more than running them.
alter function app.text_slugs(text, integer) set jit = off;
alter function app.hashtags_of(text) set jit = off;
alter function app.tag_message(messages) set jit = off;
alter function app.gather_tag(tags) set jit = off;

revoke execute on function app.tag_message(messages), app.gather_tag(tags) from public, anon, authenticated;
grant execute on function app.fold(text), app.word_slug(text), app.slug_of(text), app.hashtags_of(text),
  app.text_slugs(text, integer), app.message_text(messages) to authenticated, service_role;
grant execute on function public.create_tag(uuid, text) to authenticated, service_role;
