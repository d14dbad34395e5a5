-- Who changes a thread's members: its maker and the space's administrators, and only in a
-- thread they see, so an administrator never joins another person's direct thread (the same
-- rule as sql/200_access.sql, which an earlier file of this range had loosened for groups).
create or replace function app.can_manage_thread(conv uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select app.can_see_thread(conv) and exists (select 1 from conversations c where c.id = conv
                 and (app.is_admin(c.family_id) or (c.created_by = auth.uid() and app.is_member(c.family_id))))
$$;
