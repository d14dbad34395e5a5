-- Who may see a deletion is decided before the row goes: once a thread, a membership or a
-- message is deleted, no reader can be told from what is left. The gateway lists the people
-- subscribed to deletions of each table; just before a row is deleted, the table's read rule
-- is put to the row as each of them, and those who pass are kept with the change.
create table realtime.subscribers (
  table_name text not null,
  account_id uuid not null,
  role text not null,
  primary key (table_name, account_id, role)
);
grant select, insert, delete on realtime.subscribers to service_role;
alter table realtime.changes add column readers uuid[];

-- The read rule of a table for a role, from its row-level security policies (permissive ones
-- joined with "or", restrictive ones with "and"), as a condition on the row.
create function realtime.read_rule(tbl text, role_name text) returns text
language sql stable set search_path = pg_catalog, pg_temp as $$
  with p as (
    select pol.polpermissive as permissive, coalesce(pg_get_expr(pol.polqual, pol.polrelid), 'true') as qual
    from pg_policy pol
    where pol.polrelid = format('public.%I', tbl)::regclass and pol.polcmd in ('r', '*')
      and (pol.polroles = '{0}' or exists (select 1 from pg_roles r where r.oid = any(pol.polroles) and r.rolname = role_name))
  )
  select case
    when not (select relrowsecurity from pg_class where oid = format('public.%I', tbl)::regclass) then 'true'
    else concat_ws(' and ',
      coalesce((select '(' || string_agg('(' || qual || ')', ' or ') || ')' from p where permissive), 'false'),
      (select string_agg('(' || qual || ')', ' and ') from p where not permissive))
  end
$$;

-- The rules are put as each subscriber's claims; the read policies decide by the claims (auth.uid()
-- and the app.* helpers), never by the current role, so the owner's role here changes nothing.
create function realtime.readers_of(tbl text, rec jsonb) returns uuid[]
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  saved text := current_setting('request.jwt.claims', true);
  s record;
  ok boolean;
  found uuid[] := '{}';
begin
  for s in select account_id, role from realtime.subscribers where table_name = tbl loop
    perform set_config('request.jwt.claims', json_build_object('sub', s.account_id, 'role', s.role)::text, true);
    execute format('select exists (select 1 from jsonb_populate_record(null::public.%I, $1) as %I where %s)',
                   tbl, tbl, realtime.read_rule(tbl, s.role))
      into ok using rec;
    if ok then found := found || s.account_id; end if;
  end loop;
  perform set_config('request.jwt.claims', coalesce(saved, ''), true);
  return found;
end $$;

-- Deletions are captured before the row goes, by the last of its before-triggers (names fire
-- in order), so a deletion another trigger cancels is never announced.
create function realtime.capture_delete() returns trigger
language plpgsql security definer set search_path = realtime, pg_temp as $$
declare
  change_id bigint;
begin
  insert into realtime.changes (table_name, type, old_record, readers, commit_timestamp)
  values (tg_table_name, 'DELETE', to_jsonb(old), realtime.readers_of(tg_table_name, to_jsonb(old)),
          to_char(now() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'))
  returning id into change_id;
  perform pg_notify('vell_realtime', change_id::text);
  return old;
end $$;

do $$
declare
  t text;
begin
  for t in select c.relname from pg_trigger tr join pg_class c on c.oid = tr.tgrelid
           join pg_namespace n on n.oid = c.relnamespace
           where n.nspname = 'public' and tr.tgname = 'realtime_capture' loop
    execute format('drop trigger realtime_capture on public.%I', t);
    execute format('create trigger realtime_capture after insert or update on public.%I '
                   'for each row execute function realtime.capture()', t);
    execute format('create trigger zzz_realtime_delete before delete on public.%I '
                   'for each row execute function realtime.capture_delete()', t);
  end loop;
end $$;
