-- The CRM relay belongs to a space: its owner signs in to the CRM on the CRM's own page, and
-- the relay then reads for the space's whole-space people with that sign-in (the owner's own
-- rights there), never with an account of the back end's. The sign-in is kept sealed by the
-- gateway; a pending start waits for its sign-in under a one-time state (its digest here).
-- The per-person links of before, made without any sign-in, are gone.
create table app.space_relays (
  family_id uuid primary key references families(id) on delete cascade,
  account_id uuid not null references auth.users(id) on delete cascade,
  status text not null check (status in ('pending', 'connected')),
  state_hash text,
  sealed_session text,
  updated_at timestamptz not null default now()
);
create index on app.space_relays (state_hash) where state_hash is not null;

drop function if exists app.set_relay(uuid, boolean);
drop function if exists app.relay_status_of(uuid);

-- Start: every space the person owns waits for their sign-in.
create function app.relay_start(p_account uuid, p_state_hash text) returns integer
language plpgsql security definer set search_path = public, pg_temp as $$
declare n integer;
begin
  insert into app.space_relays (family_id, account_id, status, state_hash, sealed_session, updated_at)
  select f.id, p_account, 'pending', p_state_hash, null, now() from families f where f.owner_id = p_account
  on conflict (family_id) do update set account_id = excluded.account_id, status = 'pending',
    state_hash = excluded.state_hash, sealed_session = null, updated_at = now();
  get diagnostics n = row_count;
  return n;
end $$;

-- The sign-in came back (within ten minutes of its start): the spaces are connected with it.
create function app.relay_connect(p_state_hash text, p_sealed text) returns integer
language plpgsql security definer set search_path = public, pg_temp as $$
declare n integer;
begin
  update app.space_relays set status = 'connected', sealed_session = p_sealed, state_hash = null, updated_at = now()
  where state_hash = p_state_hash and status = 'pending' and updated_at > now() - interval '10 minutes';
  get diagnostics n = row_count;
  return n;
end $$;

-- The connected relays that act for a person: those of spaces they are a whole-space person of.
create function app.relays_for(p_account uuid) returns table (family_id uuid, sealed_session text)
language sql stable security definer set search_path = public, pg_temp as $$
  select r.family_id, r.sealed_session from app.space_relays r
  join family_members m on m.family_id = r.family_id and m.account_id = p_account and m.scope = 'family'
  where r.status = 'connected'
  order by r.updated_at desc
$$;

create function app.relay_reseal(p_family uuid, p_sealed text) returns void
language sql security definer set search_path = public, pg_temp as $$
  update app.space_relays set sealed_session = p_sealed where family_id = p_family and status = 'connected'
$$;

create function app.relay_stop(p_account uuid) returns void
language sql security definer set search_path = public, pg_temp as $$
  delete from app.space_relays r using families f where f.id = r.family_id and f.owner_id = p_account
$$;

revoke execute on function app.relay_start(uuid, text), app.relay_connect(text, text), app.relays_for(uuid),
  app.relay_reseal(uuid, text), app.relay_stop(uuid) from public, anon, authenticated;
grant execute on function app.relay_start(uuid, text), app.relay_connect(text, text), app.relays_for(uuid),
  app.relay_reseal(uuid, text), app.relay_stop(uuid) to service_role;

-- The page's procedures, where this back end offers the relay: "connected" when a space of the
-- caller's has its relay on, "pending" while the caller's own start waits for its sign-in.
do $$
begin
  if to_regprocedure('public.tamo_relay_status()') is null then return; end if;
  drop table if exists app.relay_links;
  execute $f$
    create or replace function public.tamo_relay_status() returns text
    language sql stable security definer set search_path = public, pg_temp as $b$
      select case
        when exists (select 1 from app.relays_for(auth.uid())) then 'connected'
        when exists (select 1 from app.space_relays where account_id = auth.uid() and status = 'pending') then 'pending'
        else 'off' end
    $b$;
    create or replace function public.tamo_relay_disconnect() returns void
    language sql security definer set search_path = public, pg_temp as $b$
      select app.relay_stop(auth.uid())
    $b$;
  $f$;
end $$;
