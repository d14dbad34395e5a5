-- Newer: administrators of a space.
create function public.is_space_admin(p_family_id uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from family_members m where m.family_id = p_family_id
                 and m.account_id = auth.uid() and m.role = 'admin')
$$;

create function public.set_space_role(p_family_id uuid, p_account_id uuid, p_role text) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if not app.is_owner(p_family_id) then raise exception 'only the owner sets roles' using errcode = '42501'; end if;
  if p_role not in ('admin', 'member') then raise exception 'a role is admin or member' using errcode = '22023'; end if;
  update family_members set role = p_role
  where family_id = p_family_id and account_id = p_account_id and role <> 'owner';
  if not found then raise exception 'this person is not a member of the space' using errcode = '22023'; end if;
end $$;
grant execute on function public.is_space_admin(uuid), public.set_space_role(uuid, uuid, text) to authenticated, service_role;
