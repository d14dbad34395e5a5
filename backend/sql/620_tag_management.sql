-- Newer: tags the owner keeps (pinned, hidden, kind, confidentiality).
alter table tags add column pinned boolean not null default false;
alter table tags add column hidden boolean not null default false;
-- No kind: "not sorted" until the owner or the back end sorts it.
alter table tags add column kind text check (kind in ('organisation', 'project', 'person', 'general'));
alter table tags add column kind_by_owner boolean not null default false;
alter table tags add column confidentiality text not null default 'internal'
  check (confidentiality in ('public', 'internal', 'confidential', 'strictly_confidential'));

create function app.tag_kind_chosen() returns trigger language plpgsql as $$
begin
  if new.kind is distinct from old.kind and not app.is_service() then new.kind_by_owner := true; end if;
  new.id := old.id; new.family_id := old.family_id;
  return new;
end $$;
create trigger tag_kind_chosen before update on tags for each row execute function app.tag_kind_chosen();

-- The panel's list: the tags the owner keeps first, then the found ones by activity; hidden
-- tags are left out (the manager reads them from the table).
create or replace function public.list_tags(p_family_id uuid, p_limit integer default 40) returns setof tags
language sql stable security invoker set search_path = public, pg_temp as $$
  select s.* from tags t cross join lateral app.tag_shown(t) s where t.family_id = p_family_id and not t.hidden
  order by t.pinned desc, t.message_count desc, t.last_message_at desc nulls last, t.name
  limit least(greatest(coalesce(p_limit, 40), 1), 5000)
$$;
