-- Roles the data API switches to per request, and the login role the gateway uses.
-- The gateway logs in as `authenticator` (no rights of its own) and does `set local role`
-- to the role named by the verified token, so row-level security decides what a request sees.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then create role anon nologin noinherit; end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then create role authenticated nologin noinherit; end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then create role service_role nologin noinherit bypassrls; end if;
  if not exists (select 1 from pg_roles where rolname = 'auth_admin') then create role auth_admin nologin noinherit; end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticator') then create role authenticator login noinherit; end if;
end $$;

grant anon, authenticated, service_role, auth_admin to authenticator;

create schema if not exists auth;
-- Helpers used inside policies; not reachable through the data API, which serves `public` only.
create schema if not exists app;

revoke all on schema public from public;
grant usage on schema public to anon, authenticated, service_role;
grant usage on schema auth to anon, authenticated, service_role, auth_admin;
grant usage on schema app to anon, authenticated, service_role;

-- Functions are not executable by everyone unless granted.
alter default privileges revoke execute on functions from public;
alter default privileges in schema public revoke execute on functions from public;
alter default privileges in schema app revoke execute on functions from public;
