-- The caller's spaces, as before, in PL/pgSQL: a SQL function that cannot be inlined (these
-- run as their owner) is planned again at every call, several times a statement once policies
-- and procedures ask for them, while PL/pgSQL keeps its plans for the connection. Who is in
-- which set is unchanged.

create or replace function app.my_owned_spaces() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select coalesce(array_agg(f.id), '{}') from families f where f.owner_id = auth.uid());
end $$;

create or replace function app.my_spaces() returns uuid[]
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
  return (select coalesce(array_agg(s.id), '{}') from (
    select f.id from families f where f.owner_id = auth.uid()
    union
    select m.family_id from family_members m where m.account_id = auth.uid()) s);
end $$;
