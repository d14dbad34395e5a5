-- The caller's threads, each set one query that joins the caller's spaces once, instead of
-- calling the space helpers again for every thread of the database. What each returns is
-- unchanged.
-- Every thread of a space the caller owns; in a space the caller belongs to, the threads the
-- caller made or is a human member of.
create or replace function app.my_threads() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  return coalesce((select array_agg(t.id) from (
    select c.id from conversations c join families f on f.id = c.family_id where f.owner_id = me
    union
    select c.id from conversations c join family_members m on m.family_id = c.family_id and m.account_id = me
    where c.created_by = me
       or c.id in (select cm.conversation_id from conversation_members cm where cm.member_id = me and cm.member_kind = 'human')) t),
    '{}');
end $$;

create or replace function app.my_owned_threads() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  return coalesce((select array_agg(c.id) from conversations c join families f on f.id = c.family_id where f.owner_id = me), '{}');
end $$;
