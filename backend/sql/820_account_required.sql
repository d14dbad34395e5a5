-- The check that a token's account still exists, as a statement that fails when it does not,
-- so that a request sent as one text of statements stops there, before its own statement.
create function auth.require_account(account uuid) returns boolean
language plpgsql stable security definer set search_path = auth, pg_temp as $$
begin
  if not auth.account_exists(account) then
    raise exception 'the account of this token no longer exists' using errcode = 'VL401';
  end if;
  return true;
end $$;
revoke execute on function auth.require_account(uuid) from public;
grant execute on function auth.require_account(uuid) to authenticator, anon, authenticated, service_role, auth_admin;
