-- What the server functions need of tables no user may touch: the spaces' connector keys and
-- the relay's state. Only the service role may call these; the tables belong to a newer back
-- end, so the bodies are resolved when called.
create function app.connector_key_of(p_account uuid, p_connector text) returns text
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select k.key from app.family_connector_keys k
          join family_members m on m.family_id = k.family_id
          where k.connector = p_connector and m.account_id = p_account
          order by k.updated_at desc limit 1);
end $$;

create function app.set_relay(p_account uuid, p_on boolean) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if p_on then
    insert into app.relay_links (account_id, status) values (p_account, 'connected')
    on conflict (account_id) do update set status = excluded.status, updated_at = now();
  else
    delete from app.relay_links where account_id = p_account;
  end if;
end $$;

create function app.relay_status_of(p_account uuid) returns text
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return coalesce((select status from app.relay_links where account_id = p_account), 'off');
end $$;

revoke execute on function app.connector_key_of(uuid, text), app.set_relay(uuid, boolean), app.relay_status_of(uuid)
  from public, anon, authenticated;
grant execute on function app.connector_key_of(uuid, text), app.set_relay(uuid, boolean), app.relay_status_of(uuid)
  to service_role;
