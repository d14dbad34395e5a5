-- Newer: connector keys kept by the back end for a space, and the CRM relay's state.
-- The keys are never selectable: they live outside the data API's schema.
create table app.family_connector_keys (
  family_id uuid not null references families(id) on delete cascade,
  connector text not null,
  key text not null,
  updated_at timestamptz not null default now(),
  primary key (family_id, connector)
);

create table app.relay_links (
  account_id uuid primary key references auth.users(id) on delete cascade,
  status text not null check (status in ('pending', 'connected')),
  updated_at timestamptz not null default now()
);

create function public.connector_families(p_connector text) returns setof uuid
language sql stable security definer set search_path = public, pg_temp as $$
  select k.family_id from app.family_connector_keys k
  where k.connector = p_connector and app.is_owner(k.family_id)
$$;

create function public.set_family_connector_key(p_family_id uuid, p_connector text, p_key text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(p_family_id) then raise exception 'only the owner sets connector keys' using errcode = '42501'; end if;
  if p_connector !~ '^[a-z0-9_-]{1,40}$' then raise exception 'not a connector name' using errcode = '22023'; end if;
  if nullif(trim(p_key), '') is null then
    delete from app.family_connector_keys where family_id = p_family_id and connector = p_connector;
  else
    insert into app.family_connector_keys (family_id, connector, key) values (p_family_id, p_connector, trim(p_key))
    on conflict (family_id, connector) do update set key = excluded.key, updated_at = now();
  end if;
end $$;

create function public.tamo_relay_status() returns text
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce((select status from app.relay_links where account_id = auth.uid()), 'off')
$$;

create function public.tamo_relay_disconnect() returns void
language sql security definer set search_path = public, pg_temp as $$
  delete from app.relay_links where account_id = auth.uid()
$$;

grant execute on function public.connector_families(text), public.set_family_connector_key(uuid, text, text),
  public.tamo_relay_status(), public.tamo_relay_disconnect() to authenticated, service_role;
