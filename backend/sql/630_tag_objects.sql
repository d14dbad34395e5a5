-- Newer: the outside object (CRM record, page) a tag stands for.
create table tag_objects (
  family_id uuid not null references families(id) on delete cascade,
  tag_id uuid not null references tags(id) on delete cascade,
  system text not null,
  object_kind text not null,
  object_id text not null,
  url text,
  created_at timestamptz not null default now(),
  primary key (tag_id)
);
create index on tag_objects (family_id, system, object_kind, object_id);
alter table tag_objects enable row level security;
grant select on tag_objects to authenticated;
grant select, insert, update, delete on tag_objects to service_role;
create policy tag_objects_read on tag_objects for select using (app.is_member(family_id));

-- Known addresses: the CRM's contacts, segments, deals and documents (app.crm_object, with
-- the messages' mentions).
create function public.set_tag_object(p_family_id uuid, p_tag_id uuid, p_url text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare o record; addr text := nullif(trim(p_url), '');
begin
  if not app.is_owner(p_family_id) or app.tag_family(p_tag_id) is distinct from p_family_id then
    raise exception 'only the owner links tags' using errcode = '42501';
  end if;
  if addr is null then
    delete from tag_objects where tag_id = p_tag_id;
    return;
  end if;
  o := app.crm_object(addr);
  if o.object_id is null then
    raise exception 'tag_object_unknown_address' using errcode = '22023';
  end if;
  insert into tag_objects (family_id, tag_id, system, object_kind, object_id, url)
  values (p_family_id, p_tag_id, 'tamo', o.object_kind, o.object_id, addr)
  on conflict (tag_id) do update set system = excluded.system, object_kind = excluded.object_kind,
    object_id = excluded.object_id, url = excluded.url;
end $$;
grant execute on function public.set_tag_object(uuid, uuid, text) to authenticated, service_role;
